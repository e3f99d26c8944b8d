// Which library headers a layer's files reach through our own headers. The commands and the
// database layer get the window, the LAN server and the HTTP client through the command context
// only; a command file or the dispatcher that reached libcurl would be rebuilt with every change
// of the HTTP client, where the forwarding tables need only the method names.
// Our headers are included with quotes from src/; a library's with angle brackets.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

const srcDir = new URL('../../src/', import.meta.url);

const includePattern = /^\s*#\s*include\s*([<"])([^>"]+)[>"]/gm;

function includesOf(path) {
  const text = readFileSync(new URL(path, srcDir), 'utf8');
  return [...text.matchAll(includePattern)].map((match) => ({ quoted: match[1] === '"', name: match[2] }));
}

// Every library header that `start` reaches, each with the chain of our files that leads to it.
function libraryHeadersReached(start) {
  const reached = new Map();
  const seen = new Set([start]);
  const queue = [[start]];
  while (queue.length > 0) {
    const chain = queue.shift();
    for (const { quoted, name } of includesOf(chain.at(-1))) {
      if (quoted && existsSync(new URL(name, srcDir))) {
        if (!seen.has(name)) {
          seen.add(name);
          queue.push([...chain, name]);
        }
      } else if (!reached.has(name)) {
        reached.set(name, chain);
      }
    }
  }
  return reached;
}

// The C++ files of a folder and its subfolders, as paths from src/.
function sourcesIn(folder, namePrefix = '') {
  return readdirSync(new URL(folder, srcDir), { recursive: true })
    .filter((name) => name.startsWith(namePrefix) && /\.(h|cpp)$/.test(name))
    .map((name) => `${folder}${name}`);
}

const curl = /^curl\//;
const shellAndServer = /^(gtk\/|gdk\/|webkit2\/|httplib\.h$)/;
const rules = [
  { files: sourcesIn('commands/'), forbidden: curl },
  { files: sourcesIn('app/', 'dispatcher'), forbidden: curl },
  { files: sourcesIn('commands/'), forbidden: shellAndServer },
  { files: sourcesIn('db/'), forbidden: shellAndServer },
  { files: sourcesIn('db/'), forbidden: curl },
];

test('the files of each layer reach none of the library headers kept from it', () => {
  for (const { files, forbidden } of rules) {
    assert.ok(files.length > 0, `no files for ${forbidden}`);
    for (const file of files) {
      for (const [header, chain] of libraryHeadersReached(file)) {
        assert.doesNotMatch(header, forbidden, `${chain.join(' -> ')} -> <${header}>`);
      }
    }
  }
});

test('the walk follows our headers to the library headers they include', () => {
  const reached = libraryHeadersReached('services/http/api_client.cpp');
  assert.deepEqual(reached.get('curl/curl.h'), ['services/http/api_client.cpp']);
  assert.ok(reached.has('nlohmann/json.hpp'), [...reached.keys()].join(', '));
});
