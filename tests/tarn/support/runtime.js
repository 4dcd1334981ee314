// Loads the application runtime into this process's globals.
const path = require('node:path');

const source = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, '../../..');
const runtimePath = path.join(source, 'data', 'tarn', 'tarn.js');
const Tarn = require(runtimePath);
Tarn.locale = 'en-US';

module.exports = { Tarn, runtimePath };

// Test-only npm packages live in tests/tarn/node_modules (npm ci there).
// A test that needs one is skipped, with the reason, when it is missing.
function missingPackage(name) {
  try {
    require.resolve(name, { paths: [path.join(__dirname, '..')] });
    return false;
  } catch (e) {
    return `npm package ${name} is not installed (run npm ci in tests/tarn)`;
  }
}
module.exports.missingPackage = missingPackage;
