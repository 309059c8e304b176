// The client's icon set: simple line drawings on a 24-unit grid, built as SVG elements.

type Part = [tag: 'path' | 'circle' | 'polygon', attrs: Record<string, string>];

const p = (d: string): Part => ['path', { d }];
const c = (cx: number, cy: number, r: number, fill = false): Part => [
  'circle',
  { cx: String(cx), cy: String(cy), r: String(r), ...(fill ? { fill: 'currentColor', stroke: 'none' } : {}) },
];

const ICONS: Record<string, Part[]> = {
  coin: [
    ['circle', { cx: '12', cy: '12', r: '9', fill: 'currentColor', 'fill-opacity': '0.18' }],
    p('M9 7.5l3 4 3-4M12 11.5V17M9.2 13h5.6M9.2 15.4h5.6'),
  ],
  clock: [c(12, 12, 9), p('M12 7v5l3.2 2')],
  heart: [p('M12 20s-7.5-4.6-7.5-10.2A4.2 4.2 0 0 1 12 7.3a4.2 4.2 0 0 1 7.5 2.5C19.5 15.4 12 20 12 20z')],
  star: [['polygon', { points: '12 3 14.8 8.8 21 9.6 16.5 14 17.6 20.2 12 17.3 6.4 20.2 7.5 14 3 9.6 9.2 8.8' }]],
  bolt: [p('M13 2.5 4.5 13.5h6.5l-1 8 8.5-11h-6.5z')],
  user: [c(12, 8, 4), p('M4 21a8 8 0 0 1 16 0')],
  male: [c(10, 14, 5.5), p('M14 10l6-6M15 4h5v5')],
  female: [c(12, 9, 5.5), p('M12 14.5V22M8.5 18.5h7')],
  walk: [c(13, 4.5, 1.8), p('M12.5 8 11 13l3 3 1 5M11 13l-2.5 3.5L7 21M12.5 8l3.5 3 2.5-.5M12.5 8 9 10l-1 3')],
  run: [c(15, 4.5, 1.8), p('M14 8l-3 5 3.5 2.5L13 21M11 13l-4.5 1M14 8l3 3.5 3-1M14 8l-4.5.5L7 11')],
  vehicle: [c(6, 17, 3), c(18, 17, 3), p('M6 17l4-7h5l3 7M10 10 8.5 6H6M15 10l1.5-3H19')],
  save: [p('M5 4h11l3 3v13H5z'), p('M8 4v5h7V4M8 20v-6h8v6')],
  map: [p('M3 6.5 9 4l6 2.5L21 4v13.5L15 20l-6-2.5L3 20z'), p('M9 4v13.5M15 6.5V20')],
  help: [c(12, 12, 9), p('M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7'), c(12, 17, 0.6, true)],
  home: [p('M3 11.5 12 4l9 7.5'), p('M5.5 10v10h4.5v-6h4v6h4.5V10')],
  bag: [p('M5 8.5h14l-1.2 11.5H6.2z'), p('M9 8.5V6.5a3 3 0 0 1 6 0v2')],
  close: [p('M6.5 6.5l11 11M17.5 6.5l-11 11')],
  settings: [c(12, 12, 3.2), c(12, 12, 7.2), p('M12 2v2.8M12 19.2V22M2 12h2.8M19.2 12H22M4.9 4.9l2 2M17.1 17.1l2 2M4.9 19.1l2-2M17.1 6.9l2-2')],
  info: [c(12, 12, 9), p('M12 11v6'), c(12, 7.6, 1.1, true)],
  plus: [p('M12 5v14M5 12h14')],
  minus: [p('M5 12h14')],
  warn: [p('M12 3.5 2.8 19.5h18.4z'), p('M12 10v4.5'), c(12, 17, 1, true)],
  check: [p('M5 12.5l4.5 4.5L19 7.5')],
  rise: [p('M12 19V5'), p('M6 11l6-6 6 6')],
  fall: [p('M12 5v14'), p('M6 13l6 6 6-6')],
  back: [p('M15 5l-7 7 7 7')],
  sound: [p('M4 9.5h3.5L12 6v12l-4.5-3.5H4z'), p('M15.5 9a4 4 0 0 1 0 6M18 6.5a7.5 7.5 0 0 1 0 11')],
  music: [p('M9 18V6l10-2v12'), c(6.5, 18, 2.5), c(16.5, 16, 2.5)],
  sun: [c(12, 12, 4.2, true), p('M12 2.5v2.6M12 18.9v2.6M2.5 12h2.6M18.9 12h2.6M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8')],
  door: [p('M6 21V3.5h12V21M3.5 21h17'), c(15, 12.5, 1, true)],
  taxi: [p('M3.5 16.5v-4l2-5h13l2 5v4zM9.5 7.5l.5-2.5h4l.5 2.5'), c(7.5, 16.5, 2), c(16.5, 16.5, 2), p('M5.5 12.5h13')],
  ride: [c(5.5, 17, 3.5), c(18.5, 17, 3.5), p('M5.5 17 9 9.5h6.5L18.5 17M9 9.5 8 6.5H5.5M12 17l3.5-7.5M13.5 6.5h3')],
  cloth: [p('M8.5 4 4 7l2 4 2-1v10h8V10l2 1 2-4-4.5-3a3.5 3.5 0 0 1-7 0z')],
  food: [p('M3.5 12h17a8.5 8.5 0 0 1-17 0zM8 8.5c0-1.5 1.2-2 1.2-3.5M12 8.5c0-1.5 1.2-2 1.2-3.5M16 8.5c0-1.5 1.2-2 1.2-3.5')],
  ingredient: [p('M12 7.5c-4.5 0-7 3-7 6.5s2.8 6.5 7 6.5 7-3 7-6.5-2.5-6.5-7-6.5zM12 7.5c0-2 1-3.5 3-4')],
  medicine: [p('M4.5 15.5a3.9 3.9 0 0 1 0-5.5l5.5-5.5a3.9 3.9 0 0 1 5.5 5.5L10 15.5a3.9 3.9 0 0 1-5.5 0zM7.3 7.3l5.5 5.5'), c(17, 17, 3.5)],
  wipes: [p('M4 9h16v10H4zM9 9c0-2 1.3-3.5 3-3.5S15 7 15 9M8 14h8')],
  warm: [p('M7 3.5h10v17H7zM7 8h10M10 12.5c0 1.2 1 1.5 1 2.7M14 12.5c0 1.2 1 1.5 1 2.7')],
  raincoat: [p('M12 3.5 7 6.5 4.5 20.5h15L17 6.5zM9.5 5l2.5 4 2.5-4M12 9v11.5')],
  pencil: [p('M4 20l1-4.5L16 4.5l3.5 3.5-11 11zM14 7l3 3')],
  match: [p('M6 20 16.5 9.5'), c(18, 8, 2.5, true)],
  leaflet: [p('M6 3.5h9l3.5 3.5v13.5H6zM15 3.5V7h3.5M9 11h6.5M9 14h6.5M9 17h4')],
  bath: [p('M3 12h18v2.5a5 5 0 0 1-5 5H8a5 5 0 0 1-5-5zM6 12V6a2 2 0 0 1 4 0M7 19.5l-1 2M17 19.5l1 2')],
  rain: [p('M7 14.5h10a4 4 0 0 0 .4-8A5.5 5.5 0 0 0 6.8 8 3.3 3.3 0 0 0 7 14.5z'), p('M8.5 17l-1 2.5M12.5 17l-1 2.5M16.5 17l-1 2.5')],
  // The phone's apps.
  'app-takeout': [c(6, 17.5, 2.5), c(18, 17.5, 2.5), p('M8.5 17.5h6.5l2-6h-5l-1.5 6M12 11.5 10.5 7H7.5M15.5 8h4v4h-4z')],
  phone: [p('M8 2.5h8a1.5 1.5 0 0 1 1.5 1.5v16a1.5 1.5 0 0 1-1.5 1.5H8A1.5 1.5 0 0 1 6.5 20V4A1.5 1.5 0 0 1 8 2.5z'), p('M11 18.5h2')],
};

const NS = 'http://www.w3.org/2000/svg';

export function hasIcon(name: string): boolean {
  return Object.prototype.hasOwnProperty.call(ICONS, name);
}

/** An inline SVG for `name`; a name the client does not know becomes a neutral dot. */
export function makeIcon(name: string): SVGSVGElement {
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('fill', 'none');
  svg.setAttribute('stroke', 'currentColor');
  svg.setAttribute('stroke-width', '2');
  svg.setAttribute('stroke-linecap', 'round');
  svg.setAttribute('stroke-linejoin', 'round');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('icon');
  const parts = hasIcon(name) ? ICONS[name] : [c(12, 12, 4, true)];
  for (const [tag, attrs] of parts) {
    const el = document.createElementNS(NS, tag);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
    svg.appendChild(el);
  }
  svg.dataset.icon = hasIcon(name) ? name : 'dot';
  return svg;
}
