// psx-gte for require(): node.js's API, the module read from the file system.
'use strict';

require('./commonjs.cjs')(exports, () => import('./node.js'));
