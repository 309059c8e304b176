// Turns the server's rich text into styled DOM: only colour, size, bold and italic tags count, and
// <lt> stands for '<' (how typed text arrives). Everything else, including any other tag, '&' and
// text inside <noparse>, stays literal text.

export interface Run {
  text: string;
  color?: string;
  size?: number;
  bold: boolean;
  italic: boolean;
}

// Tried only at a '<'; anything that does not match exactly is ordinary text.
const TAG = /<(\/?)(color|size|b|i)(?:=([^<>]*))?>/iy;
const HEX_COLOR = /^#([0-9a-f]{6}|[0-9a-f]{8})$/i;
const SIZE = /^\d{1,3}(\.\d+)?$/;
// Matched on the very string that is cut: a lower-cased copy can differ in length ("İ").
const NOPARSE_OPEN = /<noparse>/iy;
const NOPARSE_CLOSE = /<\/noparse>/gi;
const LT = /<lt>/iy;

/** Splits rich text into runs of uniformly styled text. */
export function parseRichText(src: string): Run[] {
  const runs: Run[] = [];
  const colors: string[] = [];
  const sizes: number[] = [];
  let bold = 0;
  let italic = 0;
  let buf = '';

  const emit = () => {
    if (!buf) return;
    const run: Run = { text: buf, bold: bold > 0, italic: italic > 0 };
    if (colors.length) run.color = colors[colors.length - 1];
    if (sizes.length) run.size = sizes[sizes.length - 1];
    const prev = runs[runs.length - 1];
    if (prev && prev.color === run.color && prev.size === run.size && prev.bold === run.bold && prev.italic === run.italic) {
      prev.text += run.text;
    } else {
      runs.push(run);
    }
    buf = '';
  };

  // Applies the tag at `at` if it is one we style; returns its length, or 0 for literal text.
  const tryTag = (at: number): number => {
    TAG.lastIndex = at;
    const m = TAG.exec(src);
    if (!m) return 0;
    const closing = m[1] === '/';
    const name = m[2].toLowerCase();
    const arg = m[3];
    if (closing) {
      if (arg !== undefined) return 0;
      if (name === 'color' && colors.length) { emit(); colors.pop(); return m[0].length; }
      if (name === 'size' && sizes.length) { emit(); sizes.pop(); return m[0].length; }
      if (name === 'b' && bold > 0) { emit(); bold--; return m[0].length; }
      if (name === 'i' && italic > 0) { emit(); italic--; return m[0].length; }
      return 0;
    }
    if (name === 'color') {
      if (arg === undefined || !HEX_COLOR.test(arg)) return 0;
      emit();
      colors.push(cssColor(arg));
      return m[0].length;
    }
    if (name === 'size') {
      if (arg === undefined || !SIZE.test(arg)) return 0;
      emit();
      sizes.push(Number(arg));
      return m[0].length;
    }
    if (arg !== undefined) return 0;
    emit();
    if (name === 'b') bold++;
    else italic++;
    return m[0].length;
  };

  const at = (re: RegExp, i: number): boolean => {
    re.lastIndex = i;
    return re.test(src);
  };
  for (let i = 0; i < src.length; ) {
    if (src[i] === '<' && at(LT, i)) {
      buf += '<';
      i += '<lt>'.length;
      continue;
    }
    if (src[i] === '<' && at(NOPARSE_OPEN, i)) {
      // Everything up to the closing tag (or the end) is literal.
      const start = i + '<noparse>'.length;
      NOPARSE_CLOSE.lastIndex = start;
      const close = NOPARSE_CLOSE.exec(src);
      const end = close ? close.index : src.length;
      buf += src.slice(start, end);
      i = close ? end + close[0].length : src.length;
      continue;
    }
    if (src[i] === '<') {
      const n = tryTag(i);
      if (n > 0) { i += n; continue; }
    }
    buf += src[i];
    i++;
  }
  emit();
  return runs;
}

/** #RRGGBBAA becomes rgba(); #RRGGBB is used as written. */
function cssColor(hex: string): string {
  if (hex.length === 7) return hex.toLowerCase();
  const v = (k: number) => parseInt(hex.slice(k, k + 2), 16);
  return `rgba(${v(1)}, ${v(3)}, ${v(5)}, ${(v(7) / 255).toFixed(3)})`;
}

/** The text a player reads, without styling. */
export function plainText(src: string): string {
  return parseRichText(src).map((r) => r.text).join('');
}

/** What renderRichText needs from a document, so it can be tested without a browser. */
export interface DocLike {
  createElement(tag: 'span'): HTMLElement;
  createTextNode(text: string): Text;
}

/**
 * Replaces the content of `target` with the styled runs of `src`. Text only ever goes in
 * through text nodes, never as markup.
 * Sizes are written for a 16 px base and scale with the widget's own font size.
 */
export function renderRichText(target: HTMLElement, src: string, doc: DocLike = document): void {
  renderRuns(target, parseRichText(src), doc);
}

/** Replaces the content of `target` with already parsed runs. */
export function renderRuns(target: HTMLElement, runs: Run[], doc: DocLike = document): void {
  target.replaceChildren();
  for (const run of runs) {
    if (run.color === undefined && run.size === undefined && !run.bold && !run.italic) {
      target.appendChild(doc.createTextNode(run.text));
      continue;
    }
    const span = doc.createElement('span');
    span.textContent = run.text;
    if (run.color !== undefined) span.style.color = run.color;
    if (run.size !== undefined) span.style.fontSize = `${(run.size / 16).toFixed(3)}em`;
    if (run.bold) span.style.fontWeight = '700';
    if (run.italic) span.style.fontStyle = 'italic';
    target.appendChild(span);
  }
}
