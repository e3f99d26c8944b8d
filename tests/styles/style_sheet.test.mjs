// The served style sheet is joined at build time from the component files that main.css.list
// names, in its order. Two rules of one selector list in one context split a component's look
// over two places, where the later silently wins: the joined sheet holds each once, and every
// component file is on the list, so that none is left out of the sheet unnoticed.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

const stylesDir = new URL('../../src/renderer/styles/', import.meta.url);
const listName = 'main.css.list';

// The list's names: one a line; blank lines and lines starting with # are left out.
function listedFiles() {
  return readFileSync(new URL(listName, stylesDir), 'utf8').split('\n')
    .map((line) => line.trim()).filter((line) => line !== '' && !line.startsWith('#'));
}

// Spacing does not make two selectors or conditions different. A space before a colon is a
// descendant combinator in a selector, so colons are closed up in at-rule conditions only.
function normalized(text) {
  const closed = text.replace(/\s+/g, ' ').replace(/ ?([,>+~]) ?/g, '$1')
    .replace(/\( /g, '(').replace(/ \)/g, ')').trim();
  return closed.startsWith('@') ? closed.replace(/ ?: ?/g, ':') : closed;
}

// Every rule of a sheet as { key, line }: the key names the selector list (or keyframes name)
// with the at-rules and rules around it. Comments and quoted texts are skipped, so braces in
// them open nothing.
function ruleDefinitions(text) {
  const definitions = [];
  const context = [];
  let prelude = '';
  let preludeLine = 1;
  let line = 1;
  for (let at = 0; at < text.length; at += 1) {
    const char = text[at];
    if (char === '/' && text[at + 1] === '*') {
      const end = text.indexOf('*/', at + 2);
      const stop = end === -1 ? text.length : end + 2;
      line += (text.slice(at, stop).match(/\n/g) ?? []).length;
      at = stop - 1;
    } else if (char === '"' || char === "'") {
      const end = text.indexOf(char, at + 1);
      prelude += text.slice(at, end + 1);
      at = end;
    } else if (char === '{') {
      const head = normalized(prelude);
      const keyframes = /^@(-webkit-)?keyframes /.test(head);
      if (!head.startsWith('@') || keyframes) {
        definitions.push({ key: [...context, head].join(' » '), line: preludeLine });
      }
      context.push(head);
      prelude = '';
    } else if (char === '}' || char === ';') {
      if (char === '}') context.pop();
      prelude = '';
    } else {
      if (char === '\n') line += 1;
      if (prelude.trim() === '') preludeLine = line;
      prelude += char;
    }
  }
  return definitions;
}

// The places of every key defined more than once, as "key: file:line, file:line".
function repeatedDefinitions(files) {
  const places = new Map();
  for (const { name, text } of files) {
    for (const { key, line } of ruleDefinitions(text)) {
      places.set(key, [...(places.get(key) ?? []), `${name}:${line}`]);
    }
  }
  return [...places].filter(([, at]) => at.length > 1).map(([key, at]) => `${key}: ${at.join(', ')}`);
}

test('the list names every component file in the styles folder once, and only files there', () => {
  const listed = listedFiles();
  const present = readdirSync(stylesDir).filter((name) => name.endsWith('.css')).sort();
  assert.deepEqual(listed.filter((name, index) => listed.indexOf(name) !== index), [], 'named twice');
  assert.deepEqual(listed.filter((name) => !present.includes(name)), [], 'named but missing');
  assert.deepEqual(present.filter((name) => !listed.includes(name)), [], 'not on the list');
});

test('no selector list or keyframes is defined twice in one context of the joined sheet', () => {
  const files = listedFiles().map((name) => ({ name, text: readFileSync(new URL(name, stylesDir), 'utf8') }));
  assert.deepEqual(repeatedDefinitions(files), []);
});

test('a repeat is told apart from the same selector in another context', () => {
  const cases = [
    ['.a { color: red; }\n.b { }\n.a { margin: 0; }', ['.a: x.css:1, x.css:3']],
    ['.a,\n  .b > .c { }\n.a, .b>.c { }', ['.a,.b>.c: x.css:1, x.css:3']],
    ['@media (max-width: 900px) { .a { } }\n@media (max-width:900px) { .a { } }',
      ['@media (max-width:900px) » .a: x.css:1, x.css:2']],
    ['@keyframes spin { to { } }\n@keyframes spin { from { } }', ['@keyframes spin: x.css:1, x.css:2']],
    ['.a { }\n@media (pointer: coarse) { .a { } }\nhtml[dir="rtl"] .a { }', []],
    ['/* .a { } */\n.a { background: url("data:x;{") }\n.b::after { content: "}"; }\n.b { }', []],
    ['@keyframes one { to { } }\n@keyframes two { to { } }', []],
  ];
  for (const [text, expected] of cases) {
    assert.deepEqual(repeatedDefinitions([{ name: 'x.css', text }]), expected, text);
  }
});
