import { spawn } from 'node:child_process';
import { expect, test } from 'vitest';
import { Driver, processIsRunning, zarvelBinary } from './harness';

// The suite ends what it started and nothing else: a program on the machine
// whose command line reads like a driven instance of this build is left alone.
test('ending a session and its driver ends their own instances only', async () => {
  const bystander = spawn('bash', ['-c', `exec -a "${zarvelBinary} --automation" sleep 600`], {
    stdio: 'ignore',
  });
  try {
    const driver = await Driver.start();
    const session = await driver.session();
    const instances = driver.ownProcesses().map((started) => started.pid);
    expect(instances.length).toBeGreaterThan(0);

    await session.close();
    await driver.stop();
    expect(instances.filter(processIsRunning)).toEqual([]);
    expect(processIsRunning(bystander.pid!)).toBe(true);
  } finally {
    bystander.kill('SIGKILL');
  }
});
