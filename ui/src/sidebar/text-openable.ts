// The file classes the sidebar needs are the document manager's own.
export { isTextOpenable, fileName as fileNameOf } from '../shell/paths';
