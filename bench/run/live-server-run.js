'use strict';
// Serves a folder with the reference development server on a free loopback
// port, its reload on file changes as it comes, and prints the port.
const liveServer = require('live-server');

const server = liveServer.start({ root: process.argv[2], host: '127.0.0.1', port: 0, open: false, logLevel: 0 });
server.on('listening', () => console.log(server.address().port));
