// Shapes of the messages the game server streams to the client and of the input sent back.

export type Vec3 = [number, number, number];

export interface SceneInfo {
  name?: string;
  sky?: string;
  fog?: string;
  ambient?: number;
  sun?: number;
}

/** The chosen lighting scenario of a scene (the "light" channel's look). */
export interface LightLook {
  scenario?: string;
  ambient?: string;
  sun?: { rot?: number[]; intensity?: number; color?: string };
  sky?: { color?: string; blend?: number; fog?: boolean; fogIntensity?: number };
  fog?: { on?: boolean; color?: string; start?: number; end?: number };
}

/** The "light" channel: the scene's look, rain, night, glowing lamps and the quality level. */
export interface LightInfo {
  scene?: string;
  look?: LightLook | null;
  rain?: boolean;
  outdoor?: boolean;
  night?: boolean;
  lamps?: number[][];
  quality?: number;
}

/** The "minimap" channel: the scene file's map block with the doors and markers. */
export interface MapInfo {
  scene?: string;
  size?: number[];
  streets?: { name?: string; rect?: number[] }[];
  water?: number[][];
  areas?: { name?: string; rect?: number[] }[];
  doors?: { name?: string; label?: string; pos?: number[] }[];
  markers?: { name?: string; icon?: string; pos?: number[] }[];
}

/** The "minimapAvatar" channel: the avatar on the map (x, z) and its heading in degrees. */
export interface MapAvatar {
  pos?: number[];
  heading?: number;
}

export interface Shape {
  kind: string;
  size?: number[];
  pos?: number[];
  rot?: number[];
  color?: string;
  opacity?: number;
  emissive?: string;
}

export interface SceneNode {
  id: number;
  parent?: number;
  name?: string;
  active?: boolean;
  pos?: number[];
  rot?: number[];
  scale?: number[];
  shapes?: Shape[];
  label?: string;
  /** The pose the figure is drawn in (the avatar's walk, run, ride or an action) and its pace. */
  anim?: { name: string; speed?: number };
}

export interface Motion {
  name: string;
  dur?: number;
  t0?: number;
}

export interface Widget {
  id: string;
  parent?: string;
  order?: number;
  /** Stacking among open panels: higher is drawn above; absent or 0 follows the page order. */
  layer?: number;
  type: string;
  active?: boolean;
  interactable?: boolean;
  text?: string;
  layout?: string;
  cls?: string;
  anchor?: string;
  value?: number;
  min?: number;
  max?: number;
  whole?: boolean;
  on?: boolean;
  placeholder?: string;
  limit?: number;
  group?: string;
  icon?: string;
  color?: string;
  motion?: Motion;
  /** A scratch surface: the erased share the server holds, and its card's generation. */
  fraction?: number;
  gen?: number;
  /** A chart's named series of [x, y] points. */
  series?: Record<string, Array<[number, number]>>;
}

export interface CameraInfo {
  pos: number[];
  look: number[];
  fov?: number;
}

export interface Settings {
  music?: number;
  sound?: number;
  /** Graphics quality level: 0 low, 1 middle, 2 high (shadows, pixel ratio, rain density). */
  quality?: number;
}

export interface VoiceRecipe {
  wave: string;
  f: number[];
  at?: number;
  dur: number;
  gain: number;
  filter?: BiquadFilterType;
}

export interface TuneRecipe {
  bpm: number;
  root: number;
  lead: { wave: OscillatorType; gain: number; attack?: number; release?: number; filter?: number };
  bass: { wave: OscillatorType; gain: number; attack?: number; release?: number; filter?: number };
  /** [semitones above the root or null for a rest, beats] */
  melody: Array<[number | null, number]>;
  bassline: Array<[number | null, number]>;
}

export interface AudioBank {
  effects?: Record<string, VoiceRecipe[]>;
  tunes?: Record<string, TuneRecipe>;
}

export interface MusicInfo {
  id: string;
  vol?: number;
  ramp?: number;
}

export interface AudioCue {
  id: string;
  ch?: string;
  vol?: number;
}

export interface ServerMessage {
  t: 'snapshot' | 'diff';
  seq?: number;
  scene?: SceneInfo;
  objects?: SceneNode[];
  gone?: number[];
  ui?: Widget[];
  uiGone?: string[];
  avatar?: number;
  camera?: CameraInfo;
  settings?: Settings;
  audio?: AudioCue[];
  music?: MusicInfo;
  audioBank?: AudioBank;
  /** Named blocks of state, each whole; null: the block went. A snapshot carries all of them. */
  channels?: Record<string, unknown>;
}

export type InputEvent =
  | { t: 'click'; id: string }
  | { t: 'toggle'; id: string; on: boolean }
  | { t: 'slider'; id: string; v: number }
  | { t: 'text'; id: string; text: string }
  | { t: 'joystick'; x: number; y: number }
  | { t: 'look'; dx: number; dy: number }
  | { t: 'view' }
  | { t: 'ray'; o: Vec3; d: Vec3 }
  | { t: 'drag'; o: Vec3; d: Vec3 }
  | { t: 'scratch'; id: string; fraction: number }
  | { t: 'app'; state: 'pause' | 'resume' | 'quit'; page?: string }
  | { t: 'key'; key: string };
