// Loads the application runtime into this process's globals.
const path = require('node:path');

const source = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, '../../..');
const runtimePath = path.join(source, 'data', 'tarn', 'tarn.js');
const Tarn = require(runtimePath);
Tarn.locale = 'en-US';

module.exports = { Tarn, runtimePath };
