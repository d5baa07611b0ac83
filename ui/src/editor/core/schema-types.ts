import { markdownSchema } from '../../markdown/index';

/** Node and mark types of the document model, looked up once. */
export const nodes = markdownSchema.nodes;
export const marks = markdownSchema.marks;
export const schema = markdownSchema;
