// Checks where the chart widget puts its points: x = 0 (the newest value) at the right, values
// scaled to fill the box, bad points dropped, nothing drawn for an empty or malformed series.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import ts from 'typescript';

const source = readFileSync(new URL('../src/chart.ts', import.meta.url), 'utf8');
const js = ts.transpileModule(source, {
  compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
}).outputText;
const { chartGeometry, W, H, PAD } = await import(
  'data:text/javascript;base64,' + Buffer.from(js).toString('base64')
);

test('the newest point sits at the right and the values fill the height', () => {
  const g = chartGeometry({ main: [[0, 12], [1, 10], [2, 14]] });
  assert.equal(g.lines.length, 1);
  const [newest, mid, oldest] = g.lines[0].points;
  assert.equal(newest[0], W - PAD);
  assert.equal(oldest[0], PAD);
  assert.ok(mid[0] < newest[0] && mid[0] > oldest[0]);
  assert.equal(g.min, 10);
  assert.equal(g.max, 14);
  assert.equal(mid[1], H - PAD); // the lowest value on the bottom line
  assert.equal(oldest[1], PAD); // the highest on the top line
});

test('points that are not two finite numbers are dropped; empty or malformed series draw nothing', () => {
  const g = chartGeometry({ main: [[0, 5], [1, null], ['x', 3], [2], [3, Infinity], [4, 7]] });
  assert.equal(g.lines[0].points.length, 2);
  for (const bad of [undefined, null, 'main', [], { main: [] }, { main: 'x' }]) {
    assert.deepEqual(chartGeometry(bad).lines, [], JSON.stringify(bad));
  }
});

test('a flat series and a single point stay inside the box', () => {
  for (const series of [{ main: [[0, 6.5], [1, 6.5]] }, { main: [[0, 6.5]] }]) {
    for (const [x, y] of chartGeometry(series).lines[0].points) {
      assert.ok(Number.isFinite(x) && x >= 0 && x <= W);
      assert.equal(y, H / 2);
    }
  }
});
