/**
 * Names of the host's shell services (dialogs, opener, window), of the
 * notifications the shell sends and of the host events, as the protocol list
 * has them; the host side lives in shell_services.cpp.
 */
export { HostEvent, ShellEvent, ShellOperation } from './protocol.generated';
