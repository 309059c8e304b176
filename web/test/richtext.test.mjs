// Checks the rich-text converter: the styling tags work, and nothing else can become markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import ts from 'typescript';

const source = readFileSync(new URL('../src/richtext.ts', import.meta.url), 'utf8');
const js = ts.transpileModule(source, {
  compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
}).outputText;
const { parseRichText, renderRichText, plainText } = await import(
  'data:text/javascript;base64,' + Buffer.from(js).toString('base64')
);

const plain = (text) => ({ text, bold: false, italic: false });

test('markup other than the four styling tags stays literal text', () => {
  const cases = [
    '<script>alert(1)</script>',
    '<img src=x onerror=alert(1)>',
    'a &amp; b &lt;b&gt;',
    '<u>下划线</u><font color=red>x</font>',
    '</b>没有开头的结束标签',
    '<b=1>x',
    '<color=red>x</color>',
    '<color=#ff00>x</color>',
    '<color=#ff0000 >x',
    '<size=abc>x</size>',
    '<size=>x',
    '1 < 2 > 0 <',
    '<<b',
  ];
  for (const src of cases) {
    assert.deepEqual(parseRichText(src), [plain(src)], src);
  }
});

test('styling tags become runs, nested and closed by kind', () => {
  const cases = [
    ['<color=#FF0000>红</color>字', [{ text: '红', color: '#ff0000', bold: false, italic: false }, plain('字')]],
    ['<color=#11223380>半透明</color>', [{ text: '半透明', color: 'rgba(17, 34, 51, 0.502)', bold: false, italic: false }]],
    ['<size=24>大</size>', [{ text: '大', size: 24, bold: false, italic: false }]],
    ['<b>粗<i>斜</i></b>', [{ text: '粗', bold: true, italic: false }, { text: '斜', bold: true, italic: true }]],
    [
      '<color=#111111>a<color=#222222>b</color>c</color>d',
      [
        { text: 'a', color: '#111111', bold: false, italic: false },
        { text: 'b', color: '#222222', bold: false, italic: false },
        { text: 'c', color: '#111111', bold: false, italic: false },
        plain('d'),
      ],
    ],
    // An unclosed tag styles the rest; a stray closing tag of another kind stays visible.
    ['<b>x</i>', [{ text: 'x</i>', bold: true, italic: false }]],
    ['<color=#00ff00><script>', [{ text: '<script>', color: '#00ff00', bold: false, italic: false }]],
    ['金钱不足！\n当前值：12', [plain('金钱不足！\n当前值：12')]],
  ];
  for (const [src, want] of cases) {
    assert.deepEqual(parseRichText(src), want, src);
  }
  assert.equal(plainText('<b>需要</b><color=#ff0000>心情≥30</color>'), '需要心情≥30');
});

test('text inside noparse is literal, tags and all', () => {
  const zw = '\u200b';
  const cases = [
    ['你好，<noparse><b>小明</b></noparse>！', [plain('你好，<b>小明</b>！')]],
    // Styling around the typed part still applies to it.
    ['<color=#ff0000><noparse><i>x</i></noparse></color>', [{ text: '<i>x</i>', color: '#ff0000', bold: false, italic: false }]],
    // A typed closing tag arrives broken by a zero-width space and cannot end the literal part.
    [`<noparse>a<${zw}/noparse><b>b</b></noparse>`, [plain(`a<${zw}/noparse><b>b</b>`)]],
    ['<NOPARSE><b>x</NoParse><b>y</b>', [plain('<b>x'), { text: 'y', bold: true, italic: false }]],
    ['<noparse><size=40>unclosed', [plain('<size=40>unclosed')]],
    ['stray </noparse> stays', [plain('stray </noparse> stays')]],
  ];
  for (const [src, want] of cases) {
    assert.deepEqual(parseRichText(src), want, src);
  }
});

test('typed text arrives with every < as <lt> and reads exactly as typed', () => {
  // What the server's escape makes of hostile names: no spelling of a tag survives it.
  const typed = ['</NOPARSE><b>粗</b>', '</noparse><color=#ff0000>红', '<lt>', 'a<<b>>', '小明<b>&amp;'];
  for (const t of typed) {
    const escaped = t.replaceAll('<', '<lt>');
    assert.deepEqual(parseRichText(`你好，${escaped}！`), [plain(`你好，${t}！`)], escaped);
    assert.deepEqual(parseRichText(`<noparse>x</noparse>${escaped}`), [plain(`x${t}`)], escaped);
  }
  // Around the typed part, styling still applies; inside noparse, <lt> is literal.
  assert.deepEqual(parseRichText('<b><lt>i>x</b>'), [{ text: '<i>x', bold: true, italic: false }]);
  assert.deepEqual(parseRichText('<noparse><lt></noparse>'), [plain('<lt>')]);
});

test('positions are found in the text that is cut, whatever case mapping does to its length', () => {
  // "İ" lower-cases to two code units: searching a lower-cased copy cuts the original wrongly.
  const cases = [
    ['İ<noparse><b>x</b></noparse>', [plain('İ<b>x</b>')]],
    ['İİ<noparse><b>a</b></noparse><i>b</i>', [plain('İİ<b>a</b>'), { text: 'b', bold: false, italic: true }]],
    ['<noparse>İİ<b>a</b></noparse>b', [plain('İİ<b>a</b>b')]],
    ['<b>İ</b><noparse></b></noparse>', [{ text: 'İ', bold: true, italic: false }, plain('</b>')]],
  ];
  for (const [src, want] of cases) {
    assert.deepEqual(parseRichText(src), want, src);
  }
});

// A tiny stand-in for the DOM that fails on any attempt to write markup.
function fakeDoc() {
  const node = (kind) => {
    const n = {
      kind,
      style: {},
      children: [],
      textContent: '',
      appendChild(c) { this.children.push(c); return c; },
      replaceChildren() { this.children = []; },
    };
    Object.defineProperty(n, 'innerHTML', { set() { throw new Error('innerHTML written'); } });
    return n;
  };
  return {
    node,
    createElement: () => node('span'),
    createTextNode: (text) => ({ kind: 'text', textContent: text }),
  };
}

test('rendering puts text in text nodes and styles on spans only', () => {
  const doc = fakeDoc();
  const target = doc.node('div');
  target.children.push('old content');
  renderRichText(target, '<img onerror=x>&amp;<color=#ff0000><b><script>1</script></b></color>', doc);
  assert.equal(target.children.length, 2);
  assert.deepEqual(target.children[0], { kind: 'text', textContent: '<img onerror=x>&amp;' });
  const span = target.children[1];
  assert.equal(span.textContent, '<script>1</script>');
  assert.equal(span.style.color, '#ff0000');
  assert.equal(span.style.fontWeight, '700');
  assert.equal(span.children.length, 0);

  renderRichText(target, '<size=32>大字</size>', doc);
  assert.equal(target.children.length, 1);
  assert.equal(target.children[0].style.fontSize, '2.000em');
});
