// Types of psx-gte for import: the same declarations as for require().
export * from './index.cjs';
