// psx-gte/inline for require(): inline.js's API, the module's bytes inside.
'use strict';

require('./commonjs.cjs')(exports, () => import('./inline.js'));
