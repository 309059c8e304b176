// Every icon the authored data or the server names is one the client draws (no neutral dot).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import ts from 'typescript';

const source = readFileSync(new URL('../src/icons.ts', import.meta.url), 'utf8');
const js = ts.transpileModule(source, {
  compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
}).outputText;
const { hasIcon } = await import('data:text/javascript;base64,' + Buffer.from(js).toString('base64'));

const root = new URL('../..', import.meta.url).pathname;

function files(dir, ext) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...files(p, ext));
    else if (p.endsWith(ext)) out.push(p);
  }
  return out;
}

// Icon fields hold a name; a colour (#rrggbb) is a tint, not an icon.
const ICON_KEYS = /^(icon|Icon|iconIMG|tipIcon|weatherIcon)$/;
function namesIn(value, key, out, where) {
  if (Array.isArray(value)) {
    for (const v of value) namesIn(v, key, out, where);
  } else if (value && typeof value === 'object') {
    for (const [k, v] of Object.entries(value)) namesIn(v, k, out, where);
  } else if (typeof value === 'string' && ICON_KEYS.test(key ?? '') && value && !value.startsWith('#')) {
    out.push([value, where]);
  }
}

test('every icon named in data/ is drawn by the client', () => {
  const named = [];
  for (const f of files(join(root, 'data'), '.json')) {
    const doc = JSON.parse(readFileSync(f, 'utf8'));
    namesIn(doc, null, named, f);
    // The loading scene's animations are shown as icons.
    if (f.endsWith('loading.json')) for (const a of doc.animations ?? []) named.push([a, f]);
  }
  assert.ok(named.length > 0);
  const missing = named.filter(([n]) => !hasIcon(n)).map(([n, f]) => `${n} (${f.slice(root.length)})`);
  assert.deepEqual([...new Set(missing)], []);
});

test('every icon the server sets in code is drawn by the client', () => {
  const named = [];
  for (const f of files(join(root, 'src'), '.cpp').concat(files(join(root, 'src'), '.h'))) {
    const text = readFileSync(f, 'utf8');
    for (const m of text.matchAll(/SetIcon\("([^"]+)"\)|(?:tipIcon|questionMark|icon)\s*=\s*"([^"]+)"/g))
      named.push([m[1] ?? m[2], f]);
    // AddButton(parent, name, text, icon) of the main interface; other panels' helpers of that
    // name take a style class there.
    if (!f.endsWith('/world/BasicCanvas.cpp')) continue;
    for (const m of text.matchAll(/AddButton\([^)]*?"[^"]*",\s*"[^"]*",\s*"([^"]+)"\)/g)) named.push([m[1], f]);
  }
  const missing = named.filter(([n]) => !hasIcon(n)).map(([n, f]) => `${n} (${f.slice(root.length)})`);
  assert.deepEqual([...new Set(missing)], []);
});
