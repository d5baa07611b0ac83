import { describe as group, expect, test } from 'vitest';
import { describe } from './describe';
import { FsFailure } from './host-error';
import type { Locale } from '../settings/messages';

const renameFailed = {
  code: 'io',
  message: 'renameTemp 失败: 拒绝访问。',
  vars: { operation: 'renameTemp', detail: 'Access is denied.' },
};

group('describe', () => {
  test.each<[string, Locale, unknown, string]>([
    [
      'io with a labelled operation, English',
      'en',
      renameFailed,
      'Replace target file failed: Access is denied.',
    ],
    [
      'io with a labelled operation, Chinese',
      'zh-CN',
      renameFailed,
      '替换目标文件 失败：Access is denied.',
    ],
    [
      'io with an operation that has no label',
      'en',
      { code: 'io', message: 'x', vars: { operation: 'spawnWatch', detail: 'no threads' } },
      'spawnWatch failed: no threads',
    ],
    ['io without vars', 'zh-CN', { code: 'io', message: 'x' }, ' 失败：'],
    [
      'conflict fills both times',
      'zh-CN',
      { code: 'conflict', message: 'x', actualMtime: 7, vars: { expected: '5', actual: '7' } },
      '磁盘文件已被外部修改（期望 mtime 5，实际 7）',
    ],
    [
      'too_large, English',
      'en',
      {
        code: 'too_large',
        message: 'x',
        vars: { path: 'a.png', size: '20000000', limit: '16777216' },
      },
      'File too large (20000000 bytes, limit 16777216): a.png',
    ],
    [
      'a placeholder without a value stays as written',
      'en',
      { code: 'not_found', message: '路径不存在: C:\\a.md', vars: {} },
      'Path not found: {path}',
    ],
    [
      'an unknown code shows the host message unchanged',
      'en',
      { code: 'gremlins', message: '出了点问题: C:\\a.md', vars: { path: 'C:\\a.md' } },
      '出了点问题: C:\\a.md',
    ],
    [
      'a UI-raised short write',
      'en',
      new FsFailure({ code: 'short_write', message: 'x', vars: { expected: 10, actual: 3 } }),
      'Save cancelled: the body has 10 characters but the text prepared for disk has only 3. Your file was left untouched — save again or use Save As.',
    ],
    [
      'the browser store’s not_found',
      'zh-CN',
      new FsFailure({ code: 'not_found', message: '找不到文件：a.md', vars: { path: 'a.md' } }),
      '路径不存在：a.md',
    ],
  ])('%s', (_name, locale, failure, expected) => {
    expect(describe(failure, locale)).toBe(expected);
  });

  test.each<[string, unknown, string]>([
    [
      'a plain text rejection',
      'command fs_read missing required key path',
      'command fs_read missing required key path',
    ],
    [
      'an ordinary error',
      new Error('direct PDF export is not available in a browser'),
      'direct PDF export is not available in a browser',
    ],
    ['a number', 404, '404'],
    ['null', null, ''],
    ['an object without a text code', { code: 3, message: 'm' }, '[object Object]'],
  ])('%s shows its plain text', (_name, value, expected) => {
    expect(describe(value, 'en')).toBe(expected);
  });
});
