// The interface layer: turns the server's widget tree into DOM and reports taps, toggles,
// slider moves and typed text back as input events.
import { drawChart, makeChart } from './chart';
import { makeIcon } from './icons';
import { parseRichText, renderRuns, type Run } from './richtext';
import { makeScratch, type ScratchView } from './scratch';
import type { InputEvent, Widget } from './types';

const MOTIONS = new Set([
  'fadeIn', 'fadeOut', 'fadeUp',
  'slideInLeft', 'slideInRight', 'slideInTop', 'slideInBottom',
  'slideOutLeft', 'slideOutRight', 'slideOutTop', 'slideOutBottom',
  'scaleIn', 'scaleOut', 'shake', 'blink',
]);
const ANCHORS = new Set([
  'center', 'top', 'bottom', 'left', 'right', 'top-left', 'top-right', 'bottom-left', 'bottom-right', 'full',
]);
const TOAST_CLASSES = ['warn', 'info', 'tip'];
const TOAST_ICON: Record<string, string> = { warn: 'warn', info: 'check', tip: 'info' };

interface Entry {
  w: Widget;
  /** Outer element: what is shown, hidden and ordered among siblings. */
  el: HTMLElement;
  /** Where children go and where classes and layout apply (the card of a modal). */
  box: HTMLElement;
  /** Rebuilt from scratch when this changes (type, or modal or not). */
  kind: string;
  seq: number;
  /** The element's own classes; server classes and states are added on top. */
  baseCls: string;
  motionKey: string;
  /** When the current motion started here (performance.now()). */
  motionStart: number;
  label?: HTMLElement;
  iconSlot?: HTMLElement;
  iconName?: string;
  range?: HTMLInputElement;
  input?: HTMLInputElement;
  lastSentText?: string;
  /** While the player drags a slider, server values would make it jump back. */
  holdUntil?: number;
  dragging?: boolean;
  toastStack?: HTMLElement;
  numberAnim?: number;
  textShown?: string;
  leaving?: boolean;
  scratch?: ScratchView;
}

function classes(w: Widget): string[] {
  return (w.cls ?? '').split(/\s+/).filter((c) => /^[A-Za-z0-9_-]+$/.test(c));
}

function isModal(w: Widget): boolean {
  if (w.type !== 'panel') return false;
  const cls = classes(w);
  return cls.includes('fullscreen') || cls.includes('modal') || (w.anchor === 'center' && cls.includes('card'));
}

function toastKind(w: Widget): string | null {
  const cls = classes(w);
  return TOAST_CLASSES.find((c) => cls.includes(c)) ?? null;
}

function finite(v: unknown, fallback: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

export class UI {
  private readonly entries = new Map<string, Entry>();
  /** Children by parent id ('' for root canvases), including those whose parent has not come. */
  private readonly kids = new Map<string, Set<Entry>>();
  private seq = 0;

  constructor(private readonly root: HTMLElement, private readonly send: (ev: InputEvent) => void) {}

  /** Forgets every widget: a new snapshot replaces the whole interface. */
  reset(): void {
    for (const e of this.entries.values()) if (e.numberAnim) cancelAnimationFrame(e.numberAnim);
    this.entries.clear();
    this.kids.clear();
    this.root.replaceChildren();
  }

  /** Adds or replaces widgets, given parent before child. */
  apply(list: Widget[]): void {
    const dirty = new Set<string>();
    for (const w of list) {
      if (!w || typeof w.id !== 'string' || typeof w.type !== 'string') continue;
      const prev = this.entries.get(w.id);
      if (!prev) dirty.add(w.id); // children that came before it can be placed now
      this.update(w);
      const pid = w.parent ?? '';
      if (prev && (prev.w.parent ?? '') !== pid) {
        dirty.add(prev.w.parent ?? '');
        this.kids.get(prev.w.parent ?? '')?.delete(prev);
      }
      const e = this.entries.get(w.id)!;
      if (prev && prev !== e) this.kids.get(pid)?.delete(prev);
      let set = this.kids.get(pid);
      if (!set) this.kids.set(pid, (set = new Set()));
      set.add(e);
      dirty.add(pid);
    }
    for (const pid of dirty) this.placeChildren(pid);
  }

  remove(ids: string[]): void {
    for (const id of ids) {
      const e = this.entries.get(id);
      if (!e) continue;
      this.forget(e);
      if (toastKind(e.w) && e.el.isConnected && !e.el.hidden) {
        // Messages leave with a short fade instead of blinking out.
        e.leaving = true;
        e.el.classList.add('toast-leaving');
        window.setTimeout(() => e.el.remove(), 240);
      } else {
        e.el.remove();
      }
    }
  }

  private forget(e: Entry): void {
    if (this.entries.get(e.w.id) !== e) return;
    this.entries.delete(e.w.id);
    this.kids.get(e.w.parent ?? '')?.delete(e);
    if (e.numberAnim) cancelAnimationFrame(e.numberAnim);
    // Children go with their parent's element; drop their entries too.
    const kids = this.kids.get(e.w.id);
    this.kids.delete(e.w.id);
    if (kids) for (const k of kids) this.forget(k);
  }

  // ---- building -------------------------------------------------------------------------

  private update(w: Widget): void {
    const kind = w.type + (isModal(w) ? ':modal' : '');
    let e = this.entries.get(w.id);
    if (e && e.kind !== kind) {
      // The element changes shape: build a new one and move the children over.
      const old = e;
      e = this.build(w, kind);
      e.seq = old.seq;
      for (const child of [...old.box.children]) {
        if (child instanceof HTMLElement && child.dataset.wid !== undefined) e.box.appendChild(child);
      }
      if (old.toastStack) e.box.appendChild(old.toastStack), (e.toastStack = old.toastStack);
      old.el.replaceWith(e.el);
      this.entries.set(w.id, e);
    } else if (!e) {
      e = this.build(w, kind);
      this.entries.set(w.id, e);
    }
    const prev = e.w;
    e.w = w;
    this.refresh(e, prev === w ? undefined : prev);
  }

  private build(w: Widget, kind: string): Entry {
    const seq = this.seq++;
    const make = (tag: string, cls: string) => {
      const el = document.createElement(tag);
      el.className = cls;
      return el;
    };
    let el: HTMLElement;
    let box: HTMLElement;
    const e = { w, kind, seq, motionKey: '', motionStart: 0, baseCls: '' } as Entry;
    switch (w.type) {
      case 'canvas':
        el = box = make('div', 'w-canvas');
        break;
      case 'panel':
        if (kind.endsWith(':modal')) {
          el = make('div', 'w-modal');
          box = make('div', 'w-panel');
          el.appendChild(box);
        } else {
          el = box = make('div', 'w-panel');
        }
        break;
      case 'scroll':
        el = box = make('div', 'w-scroll');
        break;
      case 'chart':
        el = box = makeChart();
        break;
      case 'togglegroup':
        el = box = make('div', 'w-togglegroup');
        el.setAttribute('role', 'radiogroup');
        break;
      case 'text':
        el = box = make('div', 'w-text');
        // The words live in their own span so an icon (of a message) can sit beside them.
        e.label = make('span', 'w-body');
        el.appendChild(e.label);
        break;
      case 'image':
        el = box = make('div', 'w-image');
        e.iconSlot = el;
        break;
      case 'button': {
        const b = make('button', 'w-button') as HTMLButtonElement;
        b.type = 'button';
        e.iconSlot = make('span', 'w-icon-slot');
        e.label = make('span', 'w-label');
        b.append(e.iconSlot, e.label);
        b.addEventListener('click', (ev) => {
          ev.stopPropagation();
          if (this.usable(e)) this.send({ t: 'click', id: e.w.id });
        });
        el = box = b;
        break;
      }
      case 'toggle': {
        const b = make('button', 'w-toggle') as HTMLButtonElement;
        b.type = 'button';
        const mark = make('span', 'w-mark');
        e.iconSlot = make('span', 'w-icon-slot');
        e.label = make('span', 'w-label');
        b.append(mark, e.iconSlot, e.label);
        b.addEventListener('click', (ev) => {
          ev.stopPropagation();
          if (!this.usable(e)) return;
          const grouped = this.inGroup(e.w);
          const on = grouped ? true : !e.w.on;
          if (grouped && e.w.on) return;
          // Show the new state at once; the server's next diff confirms it.
          if (grouped) {
            for (const other of this.entries.values()) {
              if (other !== e && other.w.type === 'toggle' && this.groupOf(other.w) === this.groupOf(e.w) && other.w.on) {
                other.w = { ...other.w, on: false };
                this.refresh(other, undefined);
              }
            }
          }
          e.w = { ...e.w, on };
          this.refresh(e, undefined);
          this.send({ t: 'toggle', id: e.w.id, on });
        });
        el = box = b;
        break;
      }
      case 'slider':
      case 'scrollbar': {
        el = box = make('div', w.type === 'slider' ? 'w-slider' : 'w-scrollbar');
        e.label = make('span', 'w-label');
        const r = document.createElement('input');
        r.type = 'range';
        e.range = r;
        el.append(e.label, r);
        let lastSend = 0;
        let pending = 0;
        const push = () => {
          pending = 0;
          lastSend = performance.now();
          this.send({ t: 'slider', id: e.w.id, v: Number(r.value) });
        };
        r.addEventListener('pointerdown', () => { e.dragging = true; });
        const release = () => { e.dragging = false; e.holdUntil = performance.now() + 400; };
        r.addEventListener('pointerup', release);
        r.addEventListener('pointercancel', release);
        r.addEventListener('input', () => {
          e.w = { ...e.w, value: Number(r.value) };
          this.paintRange(e);
          e.holdUntil = performance.now() + 400;
          // Throttled while dragging; the final value always goes out on 'change'.
          const wait = 80 - (performance.now() - lastSend);
          if (wait <= 0) push();
          else if (!pending) pending = window.setTimeout(push, wait);
        });
        r.addEventListener('change', () => {
          if (pending) window.clearTimeout(pending);
          push();
          release();
        });
        break;
      }
      case 'input': {
        el = box = make('div', 'w-inputwrap');
        const inp = document.createElement('input');
        inp.type = 'text';
        inp.className = 'w-input';
        inp.autocomplete = 'off';
        inp.spellcheck = false;
        e.input = inp;
        el.appendChild(inp);
        const commit = (always: boolean) => {
          if (!this.usable(e)) return;
          if (!always && inp.value === e.lastSentText) return;
          e.lastSentText = inp.value;
          this.send({ t: 'text', id: e.w.id, text: inp.value });
        };
        inp.addEventListener('keydown', (ev) => {
          ev.stopPropagation();
          if (ev.key === 'Enter' && !ev.isComposing) {
            commit(true);
            inp.blur();
          } else if (ev.key === 'Escape') {
            inp.blur();
          }
        });
        inp.addEventListener('keyup', (ev) => ev.stopPropagation());
        inp.addEventListener('change', () => commit(false));
        inp.addEventListener('blur', () => commit(false));
        break;
      }
      case 'scratch': {
        e.scratch = makeScratch(() => e.w.id, this.send);
        el = box = e.scratch.el;
        break;
      }
      default:
        el = box = make('div', 'w-panel');
        break;
    }
    el.dataset.wid = w.id;
    e.el = el;
    e.box = box;
    e.baseCls = box.className;
    return e;
  }

  private usable(e: Entry): boolean {
    if (e.w.interactable === false || e.leaving) return false;
    for (let p: Entry | undefined = e; p; p = p.w.parent ? this.entries.get(p.w.parent) : undefined) {
      if (p.w.active === false) return false;
    }
    return true;
  }

  private groupOf(w: Widget): string | undefined {
    if (w.group) return w.group;
    const parent = w.parent ? this.entries.get(w.parent) : undefined;
    return parent?.w.type === 'togglegroup' ? parent.w.id : undefined;
  }

  private inGroup(w: Widget): boolean {
    return this.groupOf(w) !== undefined;
  }

  // ---- updating -------------------------------------------------------------------------

  private refresh(e: Entry, prev: Widget | undefined): void {
    const w = e.w;
    const { el, box } = e;
    el.hidden = w.active === false;

    // Style classes from the server, on top of the element's own.
    const extra = classes(w).map((c) => 'c-' + c);
    const tk = toastKind(w);
    if (tk) extra.push('toast', 'toast-' + tk);
    const layout = (w.layout ?? '').trim();
    const grid = /^grid\s+(\d+)$/.exec(layout);
    if (layout === 'row' || layout === 'column') extra.push('l-' + layout);
    else if (grid) extra.push('l-grid');
    box.style.gridTemplateColumns = grid ? `repeat(${Math.min(12, Math.max(1, Number(grid[1])))}, minmax(0, 1fr))` : '';
    const control = ['button', 'toggle', 'slider', 'scrollbar', 'input'].includes(w.type);
    if (control && w.interactable === false) extra.push('disabled');
    if (w.type === 'toggle') {
      if (w.on) extra.push('on');
      if (this.inGroup(w)) extra.push('grouped');
    }
    if (w.type === 'text' && !w.text) extra.push('empty');
    if (w.type === 'image' && !w.icon) extra.push('swatch');
    if (w.type === 'panel' && w.color) extra.push('filled');

    // Widgets straight under a canvas are placed on the screen by their anchor; panels
    // without one go to the middle.
    const parent = w.parent ? this.entries.get(w.parent) : undefined;
    const atRoot = !!parent && parent.w.type === 'canvas';
    const anchor = w.anchor && ANCHORS.has(w.anchor) ? w.anchor : w.type === 'panel' || w.type === 'scroll' ? 'center' : '';
    if (el !== box) {
      el.className = 'w-modal' + (classes(w).includes('fullscreen') ? ' modal-full' : '');
    } else if (atRoot && anchor && !(tk && this.stacksAsToast(w))) {
      extra.push('a-' + anchor);
    }
    box.className = [e.baseCls, ...extra].join(' ');
    // Canvases keep their order in the page; an open panel's layer lifts it above everything
    // without one (and the panel opened last above the others), whatever canvas it is on.
    const layer = Math.floor(finite(w.layer, 0));
    el.style.zIndex = layer > 0 && atRoot ? String(Math.min(layer, 100000)) : '';

    if (w.color && /^#[0-9a-f]{6}([0-9a-f]{2})?$/i.test(w.color)) {
      if (w.type === 'image') box.style.color = w.color;
      else if (w.type === 'text') box.style.color = w.color;
      else if (w.type === 'panel') box.style.backgroundColor = w.color;
    } else {
      box.style.color = '';
      if (w.type === 'panel') box.style.backgroundColor = '';
    }

    switch (w.type) {
      case 'text':
        this.setText(e, w.text ?? '', prev?.text);
        break;
      case 'button':
      case 'toggle':
        this.setText(e, w.text ?? '', undefined);
        this.setIcon(e, w.icon);
        (box as HTMLButtonElement).disabled = w.interactable === false;
        if (w.type === 'toggle') {
          box.setAttribute('role', this.inGroup(w) ? 'radio' : 'switch');
          box.setAttribute('aria-checked', w.on ? 'true' : 'false');
        }
        break;
      case 'image':
        this.setIcon(e, w.icon);
        break;
      case 'slider':
      case 'scrollbar':
        this.setText(e, w.text ?? '', undefined);
        this.refreshRange(e);
        break;
      case 'input':
        this.refreshInput(e);
        break;
      case 'scratch':
        e.scratch?.update(w, this.usable(e));
        break;
      case 'chart':
        drawChart(box, w.series);
        break;
    }
    if (tk && !box.querySelector(':scope > .toast-icon')) {
      const icon = makeIcon(TOAST_ICON[tk]);
      icon.classList.add('toast-icon');
      box.prepend(icon);
    }
    // Shown again: a finished motion must not replay (an old fade-out would hide it again).
    this.applyMotion(e, prev !== undefined && prev.active === false && w.active !== false);
  }

  private setText(e: Entry, text: string, before: string | undefined): void {
    const label = e.label;
    if (!label || e.textShown === text) return;
    e.textShown = text;
    if (e.numberAnim) { cancelAnimationFrame(e.numberAnim); e.numberAnim = 0; }
    const runs = parseRichText(text);
    // A sheet shows the values of the step the player picks: counting from one step's numbers
    // to the next would show numbers that belong to no step.
    const exact = !!e.el.closest('.c-sheet, .c-exact');
    if (before !== undefined && !exact && this.tweenNumbers(e, label, parseRichText(before), runs)) return;
    renderRuns(label, runs);
  }

  /**
   * When only numbers changed (money, a counter), count from the old values to the new ones.
   * Returns false when the texts differ otherwise.
   */
  private tweenNumbers(e: Entry, label: HTMLElement, from: Run[], to: Run[]): boolean {
    const NUM = /-?\d+(?:\.\d+)?/g;
    if (from.length !== to.length) return false;
    const pairs: Array<[number, number, number]> = [];
    for (let i = 0; i < to.length; i++) {
      const a = from[i].text;
      const b = to[i].text;
      if (a.replace(NUM, '#') !== b.replace(NUM, '#')) return false;
      if (from[i].color !== to[i].color || from[i].size !== to[i].size) return false;
      const na = a.match(NUM) ?? [];
      const nb = b.match(NUM) ?? [];
      for (let j = 0; j < nb.length; j++) {
        // Clock digits and codes with leading zeros are not amounts.
        if (/^-?0\d/.test(nb[j]) || /^-?0\d/.test(na[j])) return false;
        const decimals = (nb[j].split('.')[1] ?? '').length;
        pairs.push([Number(na[j]), Number(nb[j]), decimals]);
      }
    }
    if (!pairs.some(([a, b]) => a !== b)) return false;
    label.classList.remove('bump');
    void label.offsetWidth;
    label.classList.add('bump');
    const start = performance.now();
    const dur = 450;
    const step = () => {
      const t = Math.min(1, (performance.now() - start) / dur);
      const k = 1 - Math.pow(1 - t, 3);
      let n = 0;
      const runs = to.map((r) => ({
        ...r,
        text: r.text.replace(NUM, () => {
          const [a, b, d] = pairs[n++];
          return t >= 1 ? (b.toFixed(d)) : (a + (b - a) * k).toFixed(d);
        }),
      }));
      renderRuns(label, runs);
      e.numberAnim = t < 1 ? requestAnimationFrame(step) : 0;
    };
    step();
    return true;
  }

  private setIcon(e: Entry, name: string | undefined): void {
    const slot = e.iconSlot;
    if (!slot || e.iconName === (name ?? '')) return;
    e.iconName = name ?? '';
    slot.querySelector(':scope > svg.icon')?.remove();
    if (name) slot.prepend(makeIcon(name));
    if (slot !== e.el) slot.hidden = !name;
  }

  private refreshRange(e: Entry): void {
    const r = e.range!;
    const w = e.w;
    let min = finite(w.min, 0);
    let max = finite(w.max, 1);
    if (max < min) [min, max] = [max, min];
    r.min = String(min);
    r.max = String(max);
    r.step = w.whole ? '1' : 'any';
    r.disabled = w.interactable === false;
    const busy = e.dragging || (e.holdUntil !== undefined && performance.now() < e.holdUntil);
    if (!busy) r.value = String(finite(w.value, min));
    this.paintRange(e);
  }

  private paintRange(e: Entry): void {
    const r = e.range!;
    const min = Number(r.min);
    const max = Number(r.max);
    const f = max > min ? (Number(r.value) - min) / (max - min) : 0;
    r.style.setProperty('--fill', `${(f * 100).toFixed(2)}%`);
  }

  private refreshInput(e: Entry): void {
    const inp = e.input!;
    const w = e.w;
    inp.placeholder = w.placeholder ?? '';
    inp.disabled = w.interactable === false;
    const limit = finite(w.limit, 0);
    if (limit > 0) inp.maxLength = limit;
    else inp.removeAttribute('maxlength');
    const text = w.text ?? '';
    // Never overwrite what the player is typing.
    if (document.activeElement !== inp && inp.value !== text) inp.value = text;
    if (document.activeElement !== inp) e.lastSentText = text;
  }

  private applyMotion(e: Entry, reshown: boolean): void {
    const m = e.w.motion;
    const target = e.box;
    const key = m && MOTIONS.has(m.name) ? `${m.name}@${m.t0 ?? ''}@${m.dur ?? ''}` : '';
    if (key === e.motionKey && !reshown) return;
    const now = performance.now();
    if (key !== e.motionKey) e.motionStart = now;
    e.motionKey = key;
    const backdrop = e.el !== target ? e.el : null;
    target.style.animation = 'none';
    if (backdrop) backdrop.style.animation = 'none';
    const dur = Math.max(0.05, Math.min(30, finite(m?.dur, 0.3)));
    // The server keeps the timing; we only pick up where the motion is now.
    const elapsed = (now - e.motionStart) / 1000;
    if (!key || !m || elapsed >= dur) {
      target.style.animation = '';
      if (backdrop) backdrop.style.animation = '';
      return;
    }
    void target.offsetWidth;
    const ease = m.name === 'shake' || m.name === 'blink' ? 'linear' : m.name.includes('Out') ? 'cubic-bezier(.5,0,.75,0)' : 'cubic-bezier(.2,.8,.2,1)';
    const delay = elapsed > 0.02 ? ` ${(-elapsed).toFixed(3)}s` : '';
    target.style.animation = `m-${m.name} ${dur}s ${ease}${delay} both`;
    if (backdrop) {
      // A modal's backdrop fades with its card.
      const fade = m.name.includes('Out') ? 'm-fadeOut' : m.name.includes('In') || m.name === 'fadeUp' ? 'm-fadeIn' : '';
      backdrop.style.animation = fade ? `${fade} ${dur}s ease${delay} both` : '';
    }
  }

  // ---- placing --------------------------------------------------------------------------

  /** Messages straight under a canvas share one stack at the top of the screen. */
  private stacksAsToast(w: Widget): boolean {
    const parent = w.parent ? this.entries.get(w.parent) : undefined;
    return !!parent && parent.w.type === 'canvas' && (!w.anchor || w.anchor === 'top');
  }

  private containerFor(pid: string): { box: HTMLElement; toasts: HTMLElement | null } | null {
    if (pid === '') return { box: this.root, toasts: null };
    const p = this.entries.get(pid);
    if (!p) return null;
    let toasts: HTMLElement | null = null;
    if (p.w.type === 'canvas') {
      if (!p.toastStack) {
        p.toastStack = document.createElement('div');
        p.toastStack.className = 'toast-stack';
        p.box.appendChild(p.toastStack);
      }
      toasts = p.toastStack;
    }
    return { box: p.box, toasts };
  }

  /** Puts the children of one parent into its element in `order`. */
  private placeChildren(pid: string): void {
    const kids = [...(this.kids.get(pid) ?? [])];
    if (kids.length === 0) return;
    const where = this.containerFor(pid);
    if (!where) {
      // The parent is unknown: keep its children out of view until it arrives.
      for (const k of kids) k.el.remove();
      return;
    }
    kids.sort((a, b) => finite(a.w.order, 0) - finite(b.w.order, 0) || a.seq - b.seq);
    for (const k of kids) {
      const target = where.toasts && toastKind(k.w) && this.stacksAsToast(k.w) ? where.toasts : where.box;
      if (k.el.parentElement !== target) target.appendChild(k.el);
    }
    // Reorder only when needed: moving a focused input would drop the player's focus.
    for (const target of [where.box, where.toasts]) {
      if (!target) continue;
      const inDom = [...target.children].filter(
        (c): c is HTMLElement => c instanceof HTMLElement && c.dataset.wid !== undefined && this.entries.get(c.dataset.wid)?.el === c,
      );
      const want = kids.filter((k) => k.el.parentElement === target).map((k) => k.el);
      if (inDom.length === want.length && inDom.every((el, i) => el === want[i])) continue;
      for (const el of want) target.appendChild(el);
    }
    if (where.toasts && where.box.lastElementChild !== where.toasts) where.box.appendChild(where.toasts);
  }
}
