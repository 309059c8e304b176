// Boots the client: wires the server stream to the 3D view, the interface, sound and input.
import './style.css';
import './css/shops.css';
import './css/cooking.css';
import './css/health.css';
import './css/games.css';
import './css/guild.css';
import './css/live.css';
import './css/videos.css';
import './css/music.css';
import './css/takeout.css';
import './css/housing.css';
import './css/stocks.css';
import './css/stall.css';
import './css/decor.css';
import './css/lottery.css';
import './css/charity.css';
import { Sound } from './audio';
import { Controls } from './input';
import { MiniMapView } from './minimap';
import { Connection } from './net';
import { Scene3D } from './scene3d';
import type { LightInfo, MapAvatar, MapInfo, ServerMessage, Settings } from './types';
import { UI } from './ui';

const $ = (id: string) => document.getElementById(id) as HTMLElement;
const loading = $('loading');
const banner = $('banner');

const scene = new Scene3D($('view'), $('labels'));
const minimap = new MiniMapView($('app'));
const sound = new Sound();
const state = { snapshotSeen: false, synced: false, lastSeq: -1, closed: false };
let settings: Settings = {};

const net = new Connection({
  message: (m) => apply(m),
  lost: () => {
    state.synced = false;
    if (!state.snapshotSeen) return;
    // The player quit the game: nothing will come back, so say so instead of reconnecting.
    if (state.closed) {
      banner.textContent = '游戏已关闭，可以关闭此页面了。';
      banner.classList.add('closed');
      net.stop();
    }
    banner.hidden = false;
  },
});
const ui = new UI($('ui'), (ev) => net.send(ev));
const controls = new Controls(scene.renderer.domElement, $('stick'), (ev) => net.send(ev), (x, y) => scene.rayAt(x, y));

function apply(m: ServerMessage): void {
  const snap = m.t === 'snapshot';
  if (snap) {
    // A snapshot is the whole truth: whatever was shown before goes.
    scene.reset();
    ui.reset();
    state.synced = true;
    banner.hidden = true;
  } else if (!state.synced) {
    return;
  }
  if (typeof m.seq === 'number') state.lastSeq = m.seq;
  if (m.scene) scene.setScene(m.scene);
  if (m.audioBank) sound.setBank(m.audioBank);
  if (m.settings) {
    settings = { ...settings, ...m.settings };
    sound.setVolumes(m.settings);
    if (typeof m.settings.quality === 'number') scene.setSettingsQuality(m.settings.quality);
  }
  if (m.music) sound.setMusic(m.music);
  if (m.gone) scene.removeNodes(m.gone);
  if (m.objects) scene.applyNodes(m.objects, snap || !!m.scene);
  if (m.avatar !== undefined) scene.setAvatar(typeof m.avatar === 'number' ? m.avatar : null);
  if (m.camera) scene.setCamera(m.camera, snap || !!m.scene);
  // A snapshot carries every channel there is: one it leaves out is gone.
  const channels = m.channels ?? {};
  const channel = <T>(name: string, set: (v: T | null) => void) => {
    if (name in channels) set((channels[name] ?? null) as T | null);
    else if (snap) set(null);
  };
  channel<LightInfo>('light', (v) => scene.setLight(v));
  channel<boolean>('closed', (v) => { state.closed = v === true; });
  channel<MapInfo>('minimap', (v) => minimap.setMap(v));
  channel<MapAvatar>('minimapAvatar', (v) => minimap.setAvatar(v));
  channel<{ drag?: boolean }>('pointer', (v) => controls.setDragMode(v?.drag === true));
  if (m.uiGone) ui.remove(m.uiGone);
  if (m.ui) ui.apply(m.ui);
  if (m.audio) for (const cue of m.audio) sound.play(cue);
  if (snap && !state.snapshotSeen) {
    state.snapshotSeen = true;
    // The angle the last device left is not ours: start from the scene's own view.
    net.send({ t: 'view' });
    // Let the first picture be drawn before the loading screen fades.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      loading.classList.add('done');
      window.setTimeout(() => { loading.hidden = true; }, 400);
    }));
  }
}

// Read-only hooks for the end-to-end tests.
Object.defineProperty(window, '__lifesim', {
  value: Object.freeze({
    avatarPos: () => scene.avatarPos(),
    objectWorldPos: (name: string) => scene.objectWorldPos(name),
    camera: () => scene.cameraView(),
    get snapshotSeen() { return state.snapshotSeen; },
    get lastSeq() { return state.lastSeq; },
    get framesDrawn() { return scene.framesDrawn; },
    get framesRendered() { return scene.framesRendered; },
    get renderScale() { return scene.scale; },
    get fadedMeshes() { return scene.fadedCount; },
    avatarHead: () => scene.avatarHead(),
    avatarAnim: () => scene.avatarAnim(),
    get audio() { return { ...sound.stats }; },
    get settings() { return { ...settings }; },
    get lightScenario() { return scene.lightScenario; },
    get quality() { return scene.qualityLevel; },
    get raining() { return scene.raining; },
    get minimapShown() { return minimap.shown; },
  }),
});

// Sound may only start from a gesture.
for (const type of ['pointerdown', 'keydown', 'touchend']) {
  window.addEventListener(type, () => sound.unlock(), { capture: true, passive: true });
}

document.addEventListener('visibilitychange', () => net.reportVisibility());
window.addEventListener('pagehide', () => net.sendNow({ t: 'app', state: 'quit' }));

// When the server cannot be reached at all, say so over the loading screen too.
window.setTimeout(() => {
  if (!state.snapshotSeen) banner.hidden = false;
}, 6000);

// Footsteps follow the avatar's drawn movement on the ground.
let lastAvatar: number[] | null = null;
function footsteps(dt: number): void {
  const p = scene.avatarPos();
  let speed = 0;
  if (p && lastAvatar && dt > 0) speed = Math.hypot(p[0] - lastAvatar[0], p[2] - lastAvatar[2]) / dt;
  // A teleport (an entrance, a scene change) is no walk.
  if (speed > 15) speed = 0;
  lastAvatar = p ? [p[0], p[1], p[2]] : null;
  sound.footsteps(speed, dt);
}

let last = performance.now();
function frame(now: number): void {
  const dt = Math.min(0.1, Math.max(0, (now - last) / 1000));
  last = now;
  controls.update(now);
  scene.frame(dt);
  footsteps(dt);
  net.flush();
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
net.start();
