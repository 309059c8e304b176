// Sound: effects synthesized with Web Audio from the recipes the server sends (data/audio), and
// the background music: one looping tune at a time, faded as the server says. Browsers only
// allow sound after the player's first tap or key, so nothing sounds before it.
import type { AudioBank, AudioCue, MusicInfo, Settings, TuneRecipe, VoiceRecipe } from './types';

interface Instrument {
  wave: OscillatorType;
  gain: number;
  attack?: number;
  release?: number;
  filter?: number;
}

const WAVES = new Set(['sine', 'square', 'triangle', 'sawtooth', 'noise']);
// Until the bank arrives (or for an id it lacks) a tap still sounds like something.
const SOFT_CLICK: VoiceRecipe[] = [{ wave: 'sine', f: [900, 600], dur: 0.04, gain: 0.12 }];
const MUSIC_LEVEL = 0.5; // tunes sit under the effects at equal slider values

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export interface AudioStats {
  effects: number;
  notes: number;
  footsteps: number;
  music: string;
  state: string;
}

export class Sound {
  private ctx: AudioContext | null = null;
  private soundBus: GainNode | null = null;
  private musicBus: GainNode | null = null;
  private noise: AudioBuffer | null = null;
  private volumes = { music: 0.6, sound: 0.8 };
  private effects: Record<string, VoiceRecipe[]> = {};
  private tunes: Record<string, TuneRecipe> = {};
  private music = { id: '', vol: 1, ramp: 0 };
  private tune: { id: string; gain: GainNode; timer: number } | null = null;
  private stepClock = 0;
  readonly stats: AudioStats = { effects: 0, notes: 0, footsteps: 0, music: '', state: 'locked' };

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
    ctx.addEventListener('statechange', () => { this.stats.state = ctx.state; });
    this.stats.state = ctx.state;
    this.applyVolumes();
    this.switchTune();
  }

  /** The authored effects and tunes (sent with every snapshot). */
  setBank(bank: AudioBank): void {
    if (!bank || typeof bank !== 'object') return;
    if (bank.effects && typeof bank.effects === 'object') this.effects = bank.effects;
    if (bank.tunes && typeof bank.tunes === 'object') this.tunes = bank.tunes;
    // A tune asked for before its recipe was known starts now.
    if (this.music.id && (!this.tune || this.tune.id !== this.music.id)) this.switchTune();
  }

  setVolumes(s: Settings): void {
    if (finite(s.music)) this.volumes.music = clamp(s.music, 0, 1);
    if (finite(s.sound)) this.volumes.sound = clamp(s.sound, 0, 1);
    this.applyVolumes();
  }

  private applyVolumes(): void {
    if (!this.ctx) return;
    const t = this.ctx.currentTime;
    this.soundBus!.gain.setTargetAtTime(this.volumes.sound, t, 0.05);
    this.musicBus!.gain.setTargetAtTime(this.volumes.music * MUSIC_LEVEL, t, 0.1);
  }

  play(cue: AudioCue): void {
    if (!cue || typeof cue.id !== 'string') return;
    if (cue.ch === 'music') {
      this.setMusic({ id: cue.id, vol: 1, ramp: 0.5 });
      return;
    }
    const ctx = this.ctx;
    if (!ctx || ctx.state !== 'running') return;
    const vol = finite(cue.vol) ? clamp(cue.vol, 0, 2) : 1;
    const recipe = this.effects[cue.id] ?? SOFT_CLICK;
    const t0 = ctx.currentTime + 0.005;
    for (const v of recipe) this.voice(v, t0, vol, this.soundBus!);
    this.stats.effects++;
  }

  /** The music the server holds: its tune, the gain to reach and the seconds to reach it in. */
  setMusic(m: MusicInfo): void {
    if (!m || typeof m.id !== 'string') return;
    const ramp = finite(m.ramp) ? clamp(m.ramp, 0, 10) : 0;
    this.music = { id: m.id, vol: finite(m.vol) ? clamp(m.vol, 0, 1) : 1, ramp };
    this.stats.music = m.id;
    if (!this.tune || this.tune.id !== m.id) this.switchTune();
    else this.rampTo(this.tune.gain, this.music.vol, ramp);
  }

  /** Called every drawn frame with the avatar's ground speed (m/s): footsteps while it walks. */
  footsteps(speed: number, dt: number): void {
    if (!(speed > 0.6)) {
      this.stepClock = 0.12; // the first step follows soon after setting off
      return;
    }
    this.stepClock -= dt;
    if (this.stepClock > 0) return;
    this.stepClock = speed > 4.5 ? 0.27 : 0.42;
    if (!this.ctx || this.ctx.state !== 'running') return;
    this.play({ id: 'footsteps', vol: speed > 4.5 ? 1 : 0.8 });
    this.stats.footsteps++;
  }

  private rampTo(gain: GainNode, to: number, ramp: number): void {
    const t = this.ctx!.currentTime;
    gain.gain.cancelScheduledValues(t);
    gain.gain.setValueAtTime(gain.gain.value, t);
    if (ramp > 0) gain.gain.linearRampToValueAtTime(to, t + ramp);
    else gain.gain.setValueAtTime(to, t);
  }

  private stopTune(): void {
    if (!this.tune) return;
    window.clearInterval(this.tune.timer);
    const g = this.tune.gain;
    const t = this.ctx ? this.ctx.currentTime : 0;
    g.gain.cancelScheduledValues(t);
    g.gain.setTargetAtTime(0, t, 0.05);
    window.setTimeout(() => g.disconnect(), 400);
    this.tune = null;
  }

  /** Starts the held tune from its beginning (silent first when it is to fade in). */
  private switchTune(): void {
    this.stopTune();
    const ctx = this.ctx;
    const recipe = this.tunes[this.music.id];
    if (!ctx || !this.music.id || !recipe) return;
    const gain = ctx.createGain();
    gain.connect(this.musicBus!);
    gain.gain.setValueAtTime(this.music.ramp > 0 ? 0 : this.music.vol, ctx.currentTime);
    const start = ctx.currentTime + 0.08;
    const tune = { id: this.music.id, gain, timer: 0 };
    this.tune = tune;
    if (this.music.ramp > 0) this.rampTo(gain, this.music.vol, this.music.ramp);
    const beat = 60 / clamp(recipe.bpm, 30, 240);
    const lines = [
      { notes: recipe.melody, inst: recipe.lead as Instrument, next: start, index: 0 },
      { notes: recipe.bassline, inst: recipe.bass as Instrument, next: start, index: 0 },
    ];
    const schedule = () => {
      if (this.tune !== tune || ctx.state !== 'running') return;
      for (const line of lines) {
        if (!Array.isArray(line.notes) || line.notes.length === 0 || !line.inst) continue;
        // A page left in the background falls behind: skip ahead rather than play a burst.
        if (line.next < ctx.currentTime - 1) line.next = ctx.currentTime + 0.05;
        while (line.next < ctx.currentTime + 0.35) {
          const n = line.notes[line.index % line.notes.length];
          const semi = Array.isArray(n) ? n[0] : null;
          const len = clamp(Array.isArray(n) ? Number(n[1]) || 1 : 1, 0.125, 16) * beat;
          if (semi !== null && finite(semi)) this.note(recipe.root * Math.pow(2, semi / 12), line.next, len, line.inst, gain);
          line.next += len;
          line.index++;
        }
      }
    };
    schedule();
    tune.timer = window.setInterval(schedule, 100);
  }

  private note(freq: number, at: number, len: number, inst: Instrument, bus: AudioNode): void {
    const ctx = this.ctx!;
    const attack = clamp(inst.attack ?? 0.02, 0.001, 2);
    const release = clamp(inst.release ?? 0.3, 0.01, 4);
    const peak = clamp(inst.gain, 0.0001, 1);
    const o = ctx.createOscillator();
    o.type = WAVES.has(inst.wave) && inst.wave !== ('noise' as OscillatorType) ? inst.wave : 'sine';
    o.frequency.setValueAtTime(freq, at);
    const env = ctx.createGain();
    const hold = Math.max(at + attack, at + len * 0.85);
    env.gain.setValueAtTime(0.0001, at);
    env.gain.exponentialRampToValueAtTime(peak, at + attack);
    env.gain.setValueAtTime(peak, hold);
    env.gain.exponentialRampToValueAtTime(0.0001, hold + release);
    let out: AudioNode = o;
    if (finite(inst.filter)) {
      const f = ctx.createBiquadFilter();
      f.type = 'lowpass';
      f.frequency.value = inst.filter;
      o.connect(f);
      out = f;
    }
    out.connect(env);
    env.connect(bus);
    o.start(at);
    o.stop(hold + release + 0.02);
    this.stats.notes++;
  }

  private voice(v: VoiceRecipe, t0: number, vol: number, bus: AudioNode): void {
    const ctx = this.ctx!;
    if (!v || !Array.isArray(v.f) || !finite(v.dur)) return;
    const start = t0 + (finite(v.at) ? v.at : 0);
    const end = start + v.dur;
    const f0 = clamp(Number(v.f[0]) || 440, 20, 20000);
    const f1 = clamp(Number(v.f[1]) || f0, 20, 20000);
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
      f.frequency.setValueAtTime(f0, start);
      f.frequency.exponentialRampToValueAtTime(f1, end);
      n.connect(f);
      src = n;
      out = f;
    } else {
      const o = ctx.createOscillator();
      o.type = WAVES.has(v.wave) ? (v.wave as OscillatorType) : 'sine';
      o.frequency.setValueAtTime(f0, start);
      if (f1 !== f0) o.frequency.exponentialRampToValueAtTime(f1, end);
      src = o;
      out = o;
      if (v.filter) {
        const f = ctx.createBiquadFilter();
        f.type = v.filter;
        f.frequency.value = f0 * 3;
        o.connect(f);
        out = f;
      }
    }
    out.connect(env);
    env.connect(bus);
    src.start(start);
    src.stop(end + 0.02);
  }
}
