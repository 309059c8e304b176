// The stylesheet's blocks all close: one brace left open swallows every rule after it into the
// block above (a media query for small screens, say), and the desktop loses them unseen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

/** The line of each block left open, or of a brace that closes nothing, in CSS text. */
export function unbalanced(css) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, (c) => c.replace(/[^\n]/g, ' '))
    .replace(/"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'/g, (s) => ' '.repeat(s.length));
  const open = [];
  const stray = [];
  let line = 1;
  for (const ch of text) {
    if (ch === '\n') line++;
    else if (ch === '{') open.push(line);
    else if (ch === '}' && !open.pop()) stray.push(line);
  }
  return { open, stray };
}

test('the counting itself: comments and strings hold no blocks', () => {
  const cases = [
    ['a { b: c; }', [], []],
    ['@media (x) {\n a { b: c; }\n', [1], []],
    ['a { b: c; } }', [], [1]],
    ['/* { */ a { content: "}"; }', [], []],
  ];
  for (const [css, open, stray] of cases) assert.deepEqual(unbalanced(css), { open, stray }, css);
});

test('every block of the client stylesheet is closed', () => {
  const css = readFileSync(new URL('../src/style.css', import.meta.url), 'utf8');
  const { open, stray } = unbalanced(css);
  assert.deepEqual(open, [], `blocks opened on these lines never close: ${open.join(', ')}`);
  assert.deepEqual(stray, [], `braces that close nothing on these lines: ${stray.join(', ')}`);
});
