// Sound: short clips synthesized with Web Audio from a small recipe table, and a soft looping
// tune per music id. Browsers only allow sound after the player's first tap or key.
import type { AudioCue, Settings } from './types';

interface Voice {
  wave: OscillatorType | 'noise';
  /** Start and end frequency (Hz); for noise, the filter's. */
  f: [number, number];
  at?: number;
  dur: number;
  gain: number;
  filter?: BiquadFilterType;
}

const click: Voice[] = [{ wave: 'sine', f: [1250, 700], dur: 0.05, gain: 0.22 }];
const coin: Voice[] = [
  { wave: 'square', f: [988, 988], dur: 0.08, gain: 0.07 },
  { wave: 'square', f: [1319, 1319], at: 0.075, dur: 0.28, gain: 0.07 },
];
const confirm: Voice[] = [
  { wave: 'sine', f: [660, 660], dur: 0.09, gain: 0.22 },
  { wave: 'sine', f: [990, 990], at: 0.085, dur: 0.18, gain: 0.2 },
];
const warn: Voice[] = [
  { wave: 'triangle', f: [494, 494], dur: 0.11, gain: 0.3 },
  { wave: 'triangle', f: [370, 370], at: 0.12, dur: 0.22, gain: 0.3 },
];

const RECIPES: Record<string, Voice[]> = {
  click,
  tap: click,
  button: click,
  coin,
  buy: coin,
  money: coin,
  cash: coin,
  confirm,
  ok: confirm,
  warn,
  warning: warn,
  error: [{ wave: 'sawtooth', f: [230, 170], dur: 0.26, gain: 0.12, filter: 'lowpass' }],
  cancel: [{ wave: 'sine', f: [660, 420], dur: 0.13, gain: 0.2 }],
  close: [{ wave: 'sine', f: [620, 380], dur: 0.12, gain: 0.18 }],
  open: [{ wave: 'triangle', f: [520, 800], dur: 0.11, gain: 0.22 }],
  info: [{ wave: 'sine', f: [880, 1320], dur: 0.09, gain: 0.18 }, { wave: 'sine', f: [1320, 1320], at: 0.09, dur: 0.12, gain: 0.1 }],
  tip: [{ wave: 'triangle', f: [1046, 1046], dur: 0.22, gain: 0.16 }],
  pop: [{ wave: 'sine', f: [500, 1100], dur: 0.07, gain: 0.2 }],
  door: [
    { wave: 'noise', f: [420, 260], dur: 0.24, gain: 0.45, filter: 'lowpass' },
    { wave: 'sine', f: [95, 55], dur: 0.22, gain: 0.4 },
    { wave: 'sawtooth', f: [300, 430], at: 0.02, dur: 0.26, gain: 0.03, filter: 'bandpass' },
  ],
  step: [{ wave: 'noise', f: [900, 600], dur: 0.06, gain: 0.25, filter: 'bandpass' }],
  swoosh: [{ wave: 'noise', f: [600, 3200], dur: 0.2, gain: 0.18, filter: 'bandpass' }],
  success: [523, 659, 784, 1046].map((f, i) => ({ wave: 'triangle' as const, f: [f, f] as [number, number], at: i * 0.085, dur: 0.16, gain: 0.18 })),
  achievement: [523, 659, 784, 1046, 1318].map((f, i) => ({ wave: 'triangle' as const, f: [f, f] as [number, number], at: i * 0.08, dur: 0.2, gain: 0.17 })),
};
RECIPES.levelup = RECIPES.success;

const SOFT_CLICK: Voice[] = [{ wave: 'sine', f: [900, 600], dur: 0.04, gain: 0.12 }];

// A pentatonic scale keeps any generated tune pleasant.
const SCALE = [0, 2, 4, 7, 9, 12, 14, 16];

function hash(s: string): number {
  let h = 2166136261;
  for (let i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 16777619);
  return h >>> 0;
}

export class Sound {
  private ctx: AudioContext | null = null;
  private soundBus: GainNode | null = null;
  private musicBus: GainNode | null = null;
  private noise: AudioBuffer | null = null;
  private volumes = { music: 0.8, sound: 1 };
  private musicId = '';
  private musicTimer = 0;
  private musicStep = 0;
  private musicNext = 0;

  /** Starts audio on the first gesture; until then cues are skipped. */
  unlock(): void {
    if (this.ctx) {
      if (this.ctx.state === 'suspended') void this.ctx.resume();
      return;
    }
    const Ctor = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    if (!Ctor) return;
    const ctx = new Ctor();
    this.ctx = ctx;
    this.soundBus = ctx.createGain();
    this.musicBus = ctx.createGain();
    this.soundBus.connect(ctx.destination);
    this.musicBus.connect(ctx.destination);
    const len = Math.floor(ctx.sampleRate * 0.5);
    this.noise = ctx.createBuffer(1, len, ctx.sampleRate);
    const data = this.noise.getChannelData(0);
    for (let i = 0; i < len; i++) data[i] = Math.random() * 2 - 1;
    this.applyVolumes();
    if (this.musicId) this.startMusic(this.musicId);
  }

  setVolumes(s: Settings): void {
    if (typeof s.music === 'number' && Number.isFinite(s.music)) this.volumes.music = Math.max(0, Math.min(1, s.music));
    if (typeof s.sound === 'number' && Number.isFinite(s.sound)) this.volumes.sound = Math.max(0, Math.min(1, s.sound));
    this.applyVolumes();
  }

  private applyVolumes(): void {
    if (!this.ctx) return;
    const t = this.ctx.currentTime;
    this.soundBus!.gain.setTargetAtTime(this.volumes.sound, t, 0.05);
    this.musicBus!.gain.setTargetAtTime(this.volumes.music * 0.22, t, 0.2);
  }

  play(cue: AudioCue): void {
    if (!cue || typeof cue.id !== 'string') return;
    if (cue.ch === 'music') {
      this.startMusic(cue.id);
      return;
    }
    const ctx = this.ctx;
    if (!ctx || ctx.state !== 'running') return;
    const vol = typeof cue.vol === 'number' && Number.isFinite(cue.vol) ? Math.max(0, Math.min(2, cue.vol)) : 1;
    const recipe = RECIPES[cue.id] ?? SOFT_CLICK;
    const t0 = ctx.currentTime + 0.005;
    for (const v of recipe) this.voice(v, t0, vol, this.soundBus!);
  }

  private voice(v: Voice, t0: number, vol: number, bus: AudioNode): void {
    const ctx = this.ctx!;
    const start = t0 + (v.at ?? 0);
    const end = start + v.dur;
    const env = ctx.createGain();
    env.gain.setValueAtTime(0.0001, start);
    env.gain.exponentialRampToValueAtTime(Math.max(0.0002, v.gain * vol), start + Math.min(0.01, v.dur / 4));
    env.gain.exponentialRampToValueAtTime(0.0001, end);
    let src: AudioScheduledSourceNode;
    let out: AudioNode;
    if (v.wave === 'noise') {
      const n = ctx.createBufferSource();
      n.buffer = this.noise;
      const f = ctx.createBiquadFilter();
      f.type = v.filter ?? 'bandpass';
      f.frequency.setValueAtTime(v.f[0], start);
      f.frequency.exponentialRampToValueAtTime(v.f[1], end);
      n.connect(f);
      src = n;
      out = f;
    } else {
      const o = ctx.createOscillator();
      o.type = v.wave;
      o.frequency.setValueAtTime(v.f[0], start);
      if (v.f[1] !== v.f[0]) o.frequency.exponentialRampToValueAtTime(v.f[1], end);
      src = o;
      out = o;
      if (v.filter) {
        const f = ctx.createBiquadFilter();
        f.type = v.filter;
        f.frequency.value = v.f[0] * 3;
        o.connect(f);
        out = f;
      }
    }
    out.connect(env);
    env.connect(bus);
    src.start(start);
    src.stop(end + 0.02);
  }

  /** A gentle loop made from the id: the same id always gives the same tune. */
  private startMusic(id: string): void {
    const stop = id === '' || id === 'none' || id === 'stop';
    this.musicId = stop ? '' : id;
    window.clearInterval(this.musicTimer);
    this.musicTimer = 0;
    if (stop || !this.ctx) return;
    const h = hash(id);
    const root = 196 * Math.pow(2, (h % 5) / 12);
    const pattern = Array.from({ length: 16 }, (_, i) => ((h >>> (i % 24)) + i * 3) % SCALE.length);
    const beat = 60 / (84 + (h % 24)) / 2;
    this.musicStep = 0;
    this.musicNext = this.ctx.currentTime + 0.1;
    this.musicTimer = window.setInterval(() => {
      const ctx = this.ctx;
      if (!ctx || ctx.state !== 'running') return;
      while (this.musicNext < ctx.currentTime + 0.3) {
        const i = this.musicStep % 16;
        const f = root * Math.pow(2, SCALE[pattern[i]] / 12);
        if (i % 4 !== 3) this.voice({ wave: 'triangle', f: [f, f], dur: beat * 1.8, gain: 0.35 }, this.musicNext, 1, this.musicBus!);
        if (i % 8 === 0) {
          const bass = root / 2 * Math.pow(2, SCALE[pattern[i] % 3] / 12);
          this.voice({ wave: 'sine', f: [bass, bass], dur: beat * 7, gain: 0.5 }, this.musicNext, 1, this.musicBus!);
        }
        this.musicNext += beat;
        this.musicStep++;
      }
    }, 100);
  }
}
