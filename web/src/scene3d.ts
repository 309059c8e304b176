// The 3D view: mirrors the server's object tree in three.js, with sky, fog, sun and labels.
import * as THREE from 'three';
import { mergeGeometries } from 'three/addons/utils/BufferGeometryUtils.js';
import type { CameraInfo, LightInfo, LightLook, SceneInfo, SceneNode, Shape, Vec3 } from './types';

const DEG = Math.PI / 180;
/** The lowest share of the device's pixel ratio a slow machine draws at. */
const MIN_SCALE = 0.5;
/** Half the side of the sun's shadow box, in metres. */
const SHADOW_REACH = 16;

function num(v: unknown, fallback: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

function vec(a: number[] | undefined, fallback: number): Vec3 {
  return [num(a?.[0], fallback), num(a?.[1], fallback), num(a?.[2], fallback)];
}

function color(c: string | undefined, fallback: string): THREE.Color {
  const out = new THREE.Color(fallback);
  if (typeof c === 'string' && /^#[0-9a-f]{6}([0-9a-f]{2})?$/i.test(c)) out.set(c.slice(0, 7));
  return out;
}

interface NodeEntry {
  data: SceneNode;
  obj: THREE.Group;
  body: THREE.Group;
  shapesKey: string;
  label: HTMLDivElement | null;
  /** The label's size on screen, measured when its text changes. */
  labelSize: { w: number; h: number } | null;
  /** Lifted and moved aside this many pixels last frame to keep clear of other labels. */
  labelLift: number;
  labelDx: number;
  /** Hidden behind something solid, as last seen by a ray. */
  labelBlocked: boolean;
  /** Where the label floats, in the node's local space. */
  labelAnchor: THREE.Vector3;
  /** Server transform the drawn one eases toward, so 30 Hz updates look smooth at 60 fps. */
  targetPos: THREE.Vector3;
  targetQuat: THREE.Quaternion;
}

const SKY_VERTEX = `
varying vec3 vDir;
void main() {
  vDir = normalize(position);
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;
const SKY_FRAGMENT = `
uniform vec3 top;
uniform vec3 horizon;
varying vec3 vDir;
void main() {
  float h = clamp(vDir.y, 0.0, 1.0);
  gl_FragColor = vec4(mix(horizon, top, pow(h, 0.6)), 1.0);
  #include <colorspace_fragment>
}`;

/** Seconds a change of lighting scenario takes to blend in. */
const LIGHT_BLEND = 1.5;
/** Per quality level (0 low, 1 mid, 2 high): pixel-ratio cap, shadows, rain drops, lamp lights. */
const QUALITY = [
  { pixelRatio: 1, shadows: false, shadowMap: 512, drops: 900, lamps: 0 },
  { pixelRatio: 1.5, shadows: true, shadowMap: 1024, drops: 2000, lamps: 2 },
  { pixelRatio: 2, shadows: true, shadowMap: 2048, drops: 4000, lamps: 4 },
];
/** The box of falling rain around the camera: its side and height in metres. */
const RAIN_BOX = 40;
const RAIN_HEIGHT = 22;

const RAIN_VERTEX = `
attribute float tip;
uniform float time;
uniform vec3 center;
varying float vFade;
void main() {
  // Each drop keeps its place in a box that wraps around the camera, so rain never runs out.
  vec3 p = position;
  float y = mod(p.y * ${RAIN_HEIGHT.toFixed(1)} - time * (13.0 + p.z * 4.0), ${RAIN_HEIGHT.toFixed(1)});
  vec3 w = vec3(
    center.x + (fract(p.x - center.x / ${RAIN_BOX.toFixed(1)}) - 0.5) * ${RAIN_BOX.toFixed(1)},
    max(0.0, center.y - 8.0) + y - tip * 0.55,
    center.z + (fract(p.z - center.z / ${RAIN_BOX.toFixed(1)}) - 0.5) * ${RAIN_BOX.toFixed(1)});
  w.x += tip * 0.06;
  vFade = 1.0 - tip * 0.7;
  gl_Position = projectionMatrix * viewMatrix * vec4(w, 1.0);
}`;
const RAIN_FRAGMENT = `
varying float vFade;
void main() {
  gl_FragColor = vec4(0.78, 0.83, 0.92, 0.42 * vFade);
}`;

/** The look the lights, sky and fog blend between. */
interface LightState {
  ambient: THREE.Color;
  ground: THREE.Color;
  ambientIntensity: number;
  sunColor: THREE.Color;
  sunIntensity: number;
  sunDir: THREE.Vector3;
  skyTop: THREE.Color;
  skyHorizon: THREE.Color;
  fogColor: THREE.Color;
  fogNear: number;
  fogFar: number;
}

function lightState(): LightState {
  return {
    ambient: new THREE.Color(), ground: new THREE.Color(), ambientIntensity: 1, sunColor: new THREE.Color(), sunIntensity: 1,
    sunDir: new THREE.Vector3(0.45, -0.8, -0.35).normalize(), skyTop: new THREE.Color(), skyHorizon: new THREE.Color(),
    fogColor: new THREE.Color(), fogNear: 35, fogFar: 150,
  };
}

function copyLight(to: LightState, from: LightState): void {
  to.ambient.copy(from.ambient); to.ground.copy(from.ground); to.ambientIntensity = from.ambientIntensity;
  to.sunColor.copy(from.sunColor); to.sunIntensity = from.sunIntensity; to.sunDir.copy(from.sunDir);
  to.skyTop.copy(from.skyTop); to.skyHorizon.copy(from.skyHorizon); to.fogColor.copy(from.fogColor);
  to.fogNear = from.fogNear; to.fogFar = from.fogFar;
}

function mixLight(out: LightState, a: LightState, b: LightState, t: number): void {
  const l = THREE.MathUtils.lerp;
  out.ambient.copy(a.ambient).lerp(b.ambient, t); out.ground.copy(a.ground).lerp(b.ground, t);
  out.ambientIntensity = l(a.ambientIntensity, b.ambientIntensity, t);
  out.sunColor.copy(a.sunColor).lerp(b.sunColor, t); out.sunIntensity = l(a.sunIntensity, b.sunIntensity, t);
  out.sunDir.copy(a.sunDir).lerp(b.sunDir, t).normalize();
  out.skyTop.copy(a.skyTop).lerp(b.skyTop, t); out.skyHorizon.copy(a.skyHorizon).lerp(b.skyHorizon, t);
  out.fogColor.copy(a.fogColor).lerp(b.fogColor, t);
  out.fogNear = l(a.fogNear, b.fogNear, t); out.fogFar = l(a.fogFar, b.fogFar, t);
}

interface Rect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

const overlaps = (a: Rect, b: Rect) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

/** Whether WebGL is drawn by the CPU (no graphics card, or a blocked one). */
function softwareRenderer(): boolean {
  const gl = document.createElement('canvas').getContext('webgl2') ?? document.createElement('canvas').getContext('webgl');
  if (!gl) return false;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return /swiftshader|llvmpipe|softpipe|software/i.test(name);
}

/** Frees the geometry a node built for itself (merged shapes); shared shapes stay cached. */
function disposeBody(body: THREE.Object3D): void {
  body.traverse((o) => {
    if (o instanceof THREE.Mesh && o.userData.own) o.geometry.dispose();
  });
}

export class Scene3D {
  readonly renderer: THREE.WebGLRenderer;
  readonly camera: THREE.PerspectiveCamera;
  private readonly scene = new THREE.Scene();
  private readonly root = new THREE.Group();
  private readonly nodes = new Map<number, NodeEntry>();
  private readonly labelled = new Set<NodeEntry>();
  private readonly moving = new Set<NodeEntry>();
  private readonly orphans = new Set<NodeEntry>();
  private readonly geometries = new Map<string, THREE.BufferGeometry>();
  private readonly materials = new Map<string, THREE.MeshLambertMaterial>();
  private readonly sun: THREE.DirectionalLight;
  private readonly hemi: THREE.HemisphereLight;
  private readonly sky: THREE.Mesh;
  private readonly horizon: THREE.Mesh<THREE.BufferGeometry, THREE.MeshBasicMaterial>;
  private readonly skyUniforms = { top: { value: new THREE.Color('#9fc4e0') }, horizon: { value: new THREE.Color('#dfe6e4') } };
  private readonly fog = new THREE.Fog('#dfe6e4', 35, 150);
  private avatarId: number | null = null;
  private camPos = new THREE.Vector3(0, 8, 12);
  private camLook = new THREE.Vector3(0, 0, 0);
  private camFov = 55;
  private targetPos = new THREE.Vector3(0, 8, 12);
  private targetLook = new THREE.Vector3(0, 0, 0);
  private targetFov = 55;
  private drawnFrames = 0;
  private readonly ray = new THREE.Raycaster();
  /** Meshes drawn see-through because they stand between the camera and the avatar. */
  private readonly faded = new Map<THREE.Mesh, THREE.Material>();
  private readonly fadedMaterials = new Map<THREE.Material, THREE.Material>();
  /** Places on the page where labels must not go (the HUD, the tip bar, the stick). */
  private obstacles: Rect[] = [];
  private maxPixelRatio: number;
  private readonly devicePixelRatio: number;
  /** The scene's own look, and the lighting scenario the server chose for it (if any). */
  private sceneInfo: SceneInfo = {};
  private lightInfo: LightInfo | null = null;
  private readonly lightFrom = lightState();
  private readonly lightTo = lightState();
  private readonly lightNow = lightState();
  private lightT = 1;
  private quality = 1;
  private qualityFromSettings = false;
  private readonly lampLights: THREE.PointLight[] = [];
  private lampsStale = true;
  private rain: THREE.LineSegments<THREE.BufferGeometry, THREE.ShaderMaterial> | null = null;
  private rainTime = 0;
  /** Materials of floors, streets and the ground, with their dry colour: rain darkens them. */
  private readonly groundMaterials = new Map<THREE.MeshLambertMaterial, THREE.Color>();
  private wet = false;
  /** Share of the device's pixel ratio drawn; lowered while frames come too slowly. */
  private renderScale = 1;
  private scaleCeiling = 1;
  private paceTime = 0;
  private paceFrames = 0;
  private fastWindows = 0;
  private paceWindows = 0;
  /** The shadow map is drawn again only after something that casts or catches a shadow changed. */
  private shadowsStale = true;
  /** The picture is drawn again only after something in it changed: a still room costs nothing. */
  private needsDraw = true;
  private renderedFrames = 0;
  private readonly sunFocus = new THREE.Vector3(NaN, NaN, NaN);

  constructor(private readonly container: HTMLElement, private readonly labelLayer: HTMLElement) {
    const phone = Math.min(window.innerWidth, window.innerHeight) < 500;
    // Multisampling multiplies a software rasteriser's work for every pixel; dense phone screens
    // do not need it either.
    const antialias = !softwareRenderer() && (!phone || window.devicePixelRatio < 2);
    this.renderer = new THREE.WebGLRenderer({ antialias, powerPreference: 'high-performance' });
    this.devicePixelRatio = window.devicePixelRatio || 1;
    this.maxPixelRatio = Math.min(this.devicePixelRatio, QUALITY[this.quality].pixelRatio);
    this.renderer.setPixelRatio(this.maxPixelRatio);
    this.renderer.shadowMap.enabled = true;
    this.renderer.shadowMap.type = THREE.PCFShadowMap;
    this.renderer.shadowMap.autoUpdate = false;
    this.renderer.toneMapping = THREE.NeutralToneMapping;
    this.renderer.toneMappingExposure = 1.0;
    container.appendChild(this.renderer.domElement);

    this.camera = new THREE.PerspectiveCamera(55, 1, 0.1, 600);
    this.scene.add(this.root);
    this.scene.fog = this.fog;
    this.scene.background = new THREE.Color('#dfe6e4');

    this.sky = new THREE.Mesh(
      new THREE.SphereGeometry(500, 24, 12),
      new THREE.ShaderMaterial({
        uniforms: this.skyUniforms,
        vertexShader: SKY_VERTEX,
        fragmentShader: SKY_FRAGMENT,
        side: THREE.BackSide,
        depthWrite: false,
        fog: false,
      }),
    );
    // Drawn after the opaque objects, so that the depth test skips every pixel they cover.
    this.sky.renderOrder = 11;
    this.sky.frustumCulled = false;
    this.scene.add(this.sky);

    // A wide ground far below every scene, faded by the fog, so the world's edge meets the sky
    // softly instead of ending in a hard line.
    this.horizon = new THREE.Mesh(
      new THREE.CircleGeometry(480, 48).rotateX(-Math.PI / 2),
      new THREE.MeshBasicMaterial({ color: '#b9b3a4' }),
    );
    this.horizon.position.y = -0.6;
    this.horizon.renderOrder = 10;
    this.scene.add(this.horizon);

    this.hemi = new THREE.HemisphereLight('#dde8f0', '#8a7560', 1.2);
    this.scene.add(this.hemi);

    this.sun = new THREE.DirectionalLight('#fff0dc', 2.2);
    this.sun.castShadow = true;
    // The shadow box covers what the camera sees around the avatar, at about 3 cm a texel.
    this.sun.shadow.mapSize.set(1024, 1024);
    const sc = this.sun.shadow.camera;
    sc.left = -SHADOW_REACH; sc.right = SHADOW_REACH; sc.top = SHADOW_REACH; sc.bottom = -SHADOW_REACH;
    sc.near = 1; sc.far = 140;
    this.sun.shadow.bias = -0.0006;
    this.sun.shadow.normalBias = 0.045;
    this.sun.shadow.radius = 3;
    this.scene.add(this.sun, this.sun.target);

    this.resize();
    new ResizeObserver(() => this.resize()).observe(container);
  }

  /** Frames shown with at least one object in view (drawn, or still current). */
  get framesDrawn(): number {
    return this.drawnFrames;
  }

  /** Frames actually drawn since the page opened. */
  get framesRendered(): number {
    return this.renderedFrames;
  }

  /** How many meshes are drawn faint because they stand between the camera and the avatar. */
  get fadedCount(): number {
    return this.faded.size;
  }

  /** The share of the device's pixel ratio now drawn (1 unless the machine is slow). */
  get scale(): number {
    return this.renderScale;
  }

  /**
   * Keeps the frame rate up on slow machines by drawing fewer pixels: each second under 40 fps
   * lowers the resolution a step (never below half), and three seconds at full rate raise it
   * again, up to just below the last step found too slow.
   */
  private pace(dt: number): void {
    if (this.drawnFrames === 0) return;
    this.paceTime += dt;
    this.paceFrames++;
    if (this.paceTime < 1) return;
    const fps = this.paceFrames / this.paceTime;
    this.paceTime = 0;
    this.paceFrames = 0;
    // The first second compiles shaders and builds the shadows: it is not the steady rate.
    if (++this.paceWindows === 1) return;
    let next = this.renderScale;
    if (fps < 40 && this.renderScale > MIN_SCALE) {
      this.scaleCeiling = this.renderScale;
      next = Math.max(MIN_SCALE, this.renderScale * 0.8);
      this.fastWindows = 0;
    } else if (fps > 56 && this.renderScale < 1) {
      if (++this.fastWindows >= 3) {
        next = Math.min(1, this.renderScale + 0.1, Math.max(this.renderScale, this.scaleCeiling - 0.05));
        this.fastWindows = 0;
      }
    } else {
      this.fastWindows = 0;
    }
    if (next !== this.renderScale) {
      this.renderScale = next;
      this.renderer.setPixelRatio(this.maxPixelRatio * next);
      this.resize();
    }
  }

  private resize(): void {
    const w = Math.max(1, this.container.clientWidth);
    const h = Math.max(1, this.container.clientHeight);
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    this.needsDraw = true;
  }

  /** Forgets every object: a new snapshot replaces the whole world. */
  reset(): void {
    for (const e of this.nodes.values()) {
      e.label?.remove();
      disposeBody(e.body);
    }
    this.nodes.clear();
    this.labelled.clear();
    this.moving.clear();
    this.orphans.clear();
    this.root.clear();
    this.avatarId = null;
    this.faded.clear();
    this.needsDraw = true;
  }

  /** A new scene's own look; its lighting scenario (when one comes) replaces it at once. */
  setScene(info: SceneInfo): void {
    this.sceneInfo = info;
    this.lightInfo = null;
    this.retarget(true);
  }

  /** The lighting the server chose (the "light" channel); null: the scene's own look. */
  setLight(info: LightInfo | null): void {
    const sameScene = !!info && !!this.lightInfo && info.scene === this.lightInfo.scene;
    this.lightInfo = info;
    if (!this.qualityFromSettings) this.setQuality(num(info?.quality, this.quality));
    // The first scenario of a scene is its look from the start; later ones blend in.
    this.retarget(!sameScene);
    this.setRain(!!info?.rain);
    this.lampsStale = true;
  }

  /** The lighting scenario now applied (for the end-to-end tests), or null. */
  get lightScenario(): string | null {
    const l = this.lightInfo;
    return l && l.scene === this.sceneInfo.name && l.look ? l.look.scenario ?? null : null;
  }

  get qualityLevel(): number {
    return this.quality;
  }

  get raining(): boolean {
    return !!this.rain?.visible;
  }

  /** Works out where the look is going and starts the blend there (or jumps, with snap). */
  private retarget(snap: boolean): void {
    const to = this.lightTo;
    const l = this.lightInfo;
    const look = l && l.scene === this.sceneInfo.name ? l.look : null;
    if (look) this.lookFromScenario(look, to);
    else this.lookFromScene(this.sceneInfo, to);
    copyLight(this.lightFrom, this.lightNow);
    this.lightT = snap ? 1 : 0;
    if (snap) copyLight(this.lightNow, to);
    this.applyLight(this.lightNow);
  }

  private lookFromScene(info: SceneInfo, to: LightState): void {
    const sky = color(info.sky, '#9fc4e0');
    const fog = color(info.fog, '#dfe6e4');
    to.skyTop.copy(sky);
    to.skyHorizon.copy(fog);
    to.fogColor.copy(fog);
    to.fogNear = 35;
    to.fogFar = 150;
    to.ambient.copy(sky).lerp(new THREE.Color('#ffffff'), 0.5);
    to.ground.set('#8a7560');
    to.ambientIntensity = THREE.MathUtils.clamp(num(info.ambient, 0.6), 0, 3) * 2.6;
    to.sunColor.set('#fff0dc');
    to.sunIntensity = THREE.MathUtils.clamp(num(info.sun, 0.9), 0, 3) * 2.5;
    to.sunDir.set(0.45, -0.8, -0.35).normalize();
  }

  private lookFromScenario(look: LightLook, to: LightState): void {
    const ambient = color(look.ambient, '#ffffff');
    to.ambient.copy(ambient);
    to.ground.copy(ambient).multiplyScalar(0.55);
    to.ambientIntensity = 2.1;
    to.sunColor.copy(color(look.sun?.color, '#ffffff'));
    to.sunIntensity = THREE.MathUtils.clamp(num(look.sun?.intensity, 1), 0, 4) * 2.5;
    // The sun's rotation: pitch down from the horizon, then the turn about the vertical.
    const [rx, ry] = vec(look.sun?.rot, 0);
    const pitch = rx * DEG;
    const yaw = ry * DEG;
    to.sunDir.set(Math.sin(yaw) * Math.cos(pitch), -Math.sin(pitch), Math.cos(yaw) * Math.cos(pitch));
    if (to.sunDir.y > -0.15) to.sunDir.y = -0.15;  // a sun under the ground still lights from above
    to.sunDir.normalize();
    const sky = color(look.sky?.color, '#9fc4e0');
    const fogOn = !!look.fog?.on;
    const fogColor = color(look.fog?.color, '#dfe6e4');
    to.skyTop.copy(sky);
    to.skyHorizon.copy(fogOn ? fogColor : sky.clone().lerp(new THREE.Color('#ffffff'), 0.35));
    // Sky fog veils the sky's top toward its horizon.
    if (look.sky?.fog) to.skyTop.lerp(to.skyHorizon, THREE.MathUtils.clamp(num(look.sky.fogIntensity, 0), 0, 1));
    // The blend steps the horizon toward dusk's warmth or night's dark.
    const blend = num(look.sky?.blend, 0);
    if (blend >= 2) to.skyHorizon.lerp(sky, 0.5);
    to.fogColor.copy(fogOn ? fogColor : to.skyHorizon);
    to.fogNear = fogOn ? Math.max(0, num(look.fog?.start, 0)) : 45;
    to.fogFar = fogOn ? Math.max(to.fogNear + 1, num(look.fog?.end, 300)) : 220;
  }

  private applyLight(l: LightState): void {
    this.skyUniforms.top.value.copy(l.skyTop);
    this.skyUniforms.horizon.value.copy(l.skyHorizon);
    (this.scene.background as THREE.Color).copy(l.skyHorizon);
    this.fog.color.copy(l.fogColor);
    this.fog.near = l.fogNear;
    this.fog.far = l.fogFar;
    this.hemi.color.copy(l.ambient);
    this.hemi.groundColor.copy(l.ground);
    this.hemi.intensity = l.ambientIntensity;
    this.horizon.material.color.copy(l.fogColor).lerp(new THREE.Color('#7d7464'), 0.22);
    if (this.wet) this.horizon.material.color.multiplyScalar(0.8);
    this.sun.color.copy(l.sunColor);
    this.sun.intensity = l.sunIntensity;
    this.sun.castShadow = QUALITY[this.quality].shadows && l.sunIntensity > 0.12;
    this.placeSun();
    this.shadowsStale = true;
    this.needsDraw = true;
  }

  private placeSun(): void {
    const d = this.lightNow.sunDir;
    this.sun.target.position.copy(this.sunFocus);
    this.sun.position.copy(this.sunFocus).addScaledVector(d, -50);
  }

  /** The settings' quality level: it wins over the one the lighting carries. */
  setSettingsQuality(level: number): void {
    this.qualityFromSettings = true;
    this.setQuality(level);
  }

  /** 0 low, 1 mid, 2 high: the pixel ratio, shadows, rain density and lamp lights. */
  setQuality(level: number): void {
    const q = THREE.MathUtils.clamp(Math.round(level), 0, QUALITY.length - 1);
    if (q === this.quality && this.lampLights.length === QUALITY[q].lamps) return;
    const changedShadows = QUALITY[q].shadows !== QUALITY[this.quality].shadows;
    this.quality = q;
    const Q = QUALITY[q];
    this.maxPixelRatio = Math.min(this.devicePixelRatio, Q.pixelRatio);
    this.renderer.setPixelRatio(this.maxPixelRatio * this.renderScale);
    this.renderer.shadowMap.enabled = Q.shadows;
    if (this.sun.shadow.mapSize.x !== Q.shadowMap) {
      this.sun.shadow.mapSize.set(Q.shadowMap, Q.shadowMap);
      this.sun.shadow.map?.dispose();
      this.sun.shadow.map = null;
    }
    this.sun.castShadow = Q.shadows && this.lightNow.sunIntensity > 0.12;
    // Lights and shadows are compiled into the materials: they are built again once.
    if (changedShadows || this.lampLights.length !== Q.lamps) for (const m of this.materials.values()) m.needsUpdate = true;
    while (this.lampLights.length > Q.lamps) this.lampLights.pop()!.removeFromParent();
    while (this.lampLights.length < Q.lamps) {
      const lamp = new THREE.PointLight('#ffc98a', 0, 10, 1.6);
      this.lampLights.push(lamp);
      this.scene.add(lamp);
    }
    if (this.rain) this.rain.geometry.setDrawRange(0, Q.drops * 2);
    this.lampsStale = true;
    this.shadowsStale = true;
    this.resize();
  }

  private setRain(on: boolean): void {
    if (on && !this.rain) {
      const max = QUALITY[QUALITY.length - 1].drops;
      const pos = new Float32Array(max * 6);
      const tip = new Float32Array(max * 2);
      for (let i = 0; i < max; i++) {
        const x = Math.random(), y = Math.random(), z = Math.random();
        pos.set([x, y, z, x, y, z], i * 6);
        tip[i * 2 + 1] = 1;
      }
      const geo = new THREE.BufferGeometry();
      geo.setAttribute('position', new THREE.BufferAttribute(pos, 3));
      geo.setAttribute('tip', new THREE.BufferAttribute(tip, 1));
      geo.setDrawRange(0, QUALITY[this.quality].drops * 2);
      const mat = new THREE.ShaderMaterial({
        uniforms: { time: { value: 0 }, center: { value: new THREE.Vector3() } },
        vertexShader: RAIN_VERTEX,
        fragmentShader: RAIN_FRAGMENT,
        transparent: true,
        depthWrite: false,
        fog: false,
      });
      this.rain = new THREE.LineSegments(geo, mat);
      this.rain.frustumCulled = false;
      this.rain.renderOrder = 12;
      this.scene.add(this.rain);
    }
    if (this.rain) this.rain.visible = on;
    if (on !== this.wet) {
      this.wet = on;
      for (const [m, dry] of this.groundMaterials) this.wetten(m, dry);
      this.applyLight(this.lightNow);
    }
  }

  /** Wet ground is darker and a little blue. */
  private wetten(m: THREE.MeshLambertMaterial, dry: THREE.Color): void {
    m.color.copy(dry);
    if (this.wet) m.color.multiplyScalar(0.58).lerp(new THREE.Color('#2a3340'), 0.12);
  }

  /** The lamp lights go to the glowing lamps nearest what the camera looks at. */
  private placeLamps(): void {
    this.lampsStale = false;
    const l = this.lightInfo;
    const lamps = l && l.night && l.scene === this.sceneInfo.name && Array.isArray(l.lamps) ? l.lamps : [];
    const focus = this.camLook;
    const near = lamps
      .map((p) => new THREE.Vector3(...vec(p, 0)))
      .sort((a, b) => a.distanceToSquared(focus) - b.distanceToSquared(focus));
    this.lampLights.forEach((light, i) => {
      const p = near[i];
      light.intensity = p ? 12 : 0;
      if (p) light.position.set(p.x, p.y - 0.3, p.z);
    });
    this.needsDraw = true;
  }

  setAvatar(id: number | null): void {
    this.avatarId = id;
    this.needsDraw = true;
  }

  avatarPos(): Vec3 | null {
    if (this.avatarId === null) return null;
    const e = this.nodes.get(this.avatarId);
    if (!e) return null;
    const p = e.obj.getWorldPosition(new THREE.Vector3());
    return [p.x, p.y, p.z];
  }

  /** World position of the first object with this name, or null. */
  objectWorldPos(name: string): Vec3 | null {
    for (const e of this.nodes.values()) {
      if (e.data.name !== name) continue;
      const p = e.obj.getWorldPosition(new THREE.Vector3());
      return [p.x, p.y, p.z];
    }
    return null;
  }

  /** Where the server last put the camera and the point it looks at (not the eased view). */
  cameraView(): { pos: Vec3; look: Vec3 } {
    const { x, y, z } = this.targetPos;
    const l = this.targetLook;
    return { pos: [x, y, z], look: [l.x, l.y, l.z] };
  }

  setCamera(c: CameraInfo, snap: boolean): void {
    const pos = vec(c.pos, 0);
    const look = vec(c.look, 0);
    this.targetPos.set(...pos);
    this.targetLook.set(...look);
    this.targetFov = THREE.MathUtils.clamp(num(c.fov, 55), 10, 120);
    this.needsDraw = true;
    // A jump (new scene, teleport) is not eased across the map.
    if (snap || this.camPos.distanceTo(this.targetPos) > 25) {
      this.camPos.copy(this.targetPos);
      this.camLook.copy(this.targetLook);
      this.camFov = this.targetFov;
    }
  }

  /** Adds or replaces nodes, given parent before child. */
  applyNodes(list: SceneNode[], snap: boolean): void {
    for (const n of list) {
      if (!n || typeof n.id !== 'number') continue;
      this.applyNode(n, snap);
    }
    if (this.orphans.size) {
      for (const e of [...this.orphans]) this.attach(e);
    }
    this.shadowsStale = true;
    this.needsDraw = true;
  }

  private applyNode(n: SceneNode, snap: boolean): void {
    let e = this.nodes.get(n.id);
    const fresh = !e;
    if (!e) {
      const obj = new THREE.Group();
      const body = new THREE.Group();
      obj.add(body);
      e = {
        data: n, obj, body, shapesKey: '', label: null, labelSize: null, labelLift: 0, labelDx: 0, labelBlocked: false,
        labelAnchor: new THREE.Vector3(0, 1, 0),
        targetPos: new THREE.Vector3(), targetQuat: new THREE.Quaternion(),
      };
      this.nodes.set(n.id, e);
    }
    const parentChanged = fresh || (e.data.parent ?? 0) !== (n.parent ?? 0);
    e.data = n;
    e.obj.name = n.name ?? '';
    e.obj.visible = n.active !== false;

    const [px, py, pz] = vec(n.pos, 0);
    const [rx, ry, rz] = vec(n.rot, 0);
    const [sx, sy, sz] = vec(n.scale, 1);
    e.targetPos.set(px, py, pz);
    e.targetQuat.setFromEuler(new THREE.Euler(rx * DEG, ry * DEG, rz * DEG, 'YXZ'));
    e.obj.scale.set(sx, sy, sz);
    if (fresh || snap || parentChanged || e.obj.position.distanceTo(e.targetPos) > 3) {
      e.obj.position.copy(e.targetPos);
      e.obj.quaternion.copy(e.targetQuat);
      this.moving.delete(e);
    } else if (!e.obj.position.equals(e.targetPos) || !e.obj.quaternion.equals(e.targetQuat)) {
      this.moving.add(e);
    }

    const key = JSON.stringify(n.shapes ?? []);
    if (key !== e.shapesKey) {
      e.shapesKey = key;
      this.buildShapes(e, n.shapes ?? []);
    }
    this.setLabel(e, n.label);
    if (parentChanged) this.attach(e);
  }

  private attach(e: NodeEntry): void {
    const pid = e.data.parent ?? 0;
    const parent = pid === 0 ? null : this.nodes.get(pid);
    if (pid !== 0 && !parent) {
      // The parent has not arrived (yet): keep the node at the top until it does.
      this.orphans.add(e);
      if (e.obj.parent !== this.root) this.root.add(e.obj);
      return;
    }
    this.orphans.delete(e);
    const target = parent ? parent.obj : this.root;
    if (e.obj.parent !== target) target.add(e.obj);
  }

  /** Removes nodes and everything under them. */
  removeNodes(ids: number[]): void {
    const drop = (x: NodeEntry) => {
      x.label?.remove();
      disposeBody(x.body);
      this.labelled.delete(x);
      this.moving.delete(x);
      this.orphans.delete(x);
      this.nodes.delete(x.data.id);
    };
    let removed = false;
    for (const id of ids) {
      const e = this.nodes.get(id);
      if (!e) continue;
      e.obj.removeFromParent();
      drop(e);
      removed = true;
    }
    if (!removed) return;
    this.shadowsStale = true;
    this.needsDraw = true;
    // Descendants went with their parent's object; forget them too.
    for (const e of [...this.nodes.values()]) {
      let o: THREE.Object3D | null = e.obj;
      while (o && o !== this.root) o = o.parent;
      if (!o) drop(e);
    }
  }

  private buildShapes(e: NodeEntry, shapes: Shape[]): void {
    disposeBody(e.body);
    e.body.clear();
    let top = 0;
    // Opaque shapes of one material become one mesh: a piece of furniture is a handful of draws
    // instead of dozens, which is most of the cost of a frame on a slow renderer. See-through
    // shapes stay apart so that they can be sorted back to front.
    const solid = new Map<THREE.Material, { parts: THREE.BufferGeometry[]; shadow: boolean }>();
    for (const s of shapes) {
      if (!s) continue;
      const geo = this.geometry(s);
      if (!geo) continue;
      const material = this.material(s);
      const [x, y, z] = vec(s.pos, 0);
      const [rx, ry, rz] = vec(s.rot, 0);
      const place = new THREE.Matrix4().compose(
        new THREE.Vector3(x, y, z),
        new THREE.Quaternion().setFromEuler(new THREE.Euler(rx * DEG, ry * DEG, rz * DEG, 'YXZ')),
        new THREE.Vector3(1, 1, 1),
      );
      geo.computeBoundingBox();
      top = Math.max(top, geo.boundingBox!.clone().applyMatrix4(place).max.y);
      // See-through shapes, and walls and floors, which fade one by one when they hide the avatar.
      const big = s.kind === 'box' && Math.max(...vec(s.size, 1)) >= 1.5;
      if (material.transparent || big) {
        const mesh = new THREE.Mesh(geo, material);
        mesh.castShadow = big;
        mesh.matrixAutoUpdate = false;
        mesh.matrix.copy(place);
        mesh.receiveShadow = true;
        e.body.add(mesh);
        continue;
      }
      let group = solid.get(material);
      if (!group) solid.set(material, (group = { parts: [], shadow: false }));
      group.parts.push(geo.clone().applyMatrix4(place));
      group.shadow ||= s.kind !== 'plane';
    }
    for (const [material, { parts, shadow }] of solid) {
      const merged = parts.length === 1 ? parts[0] : mergeGeometries(parts);
      if (parts.length > 1) for (const g of parts) g.dispose();
      if (!merged) continue;
      const mesh = new THREE.Mesh(merged, material);
      mesh.userData.own = true;
      mesh.castShadow = shadow;
      mesh.receiveShadow = true;
      e.body.add(mesh);
    }
    e.labelAnchor.set(0, top + 0.35, 0);
    this.shadowsStale = true;
  }

  private geometry(s: Shape): THREE.BufferGeometry | null {
    const sz = s.size ?? [];
    const a = Math.max(0.001, num(sz[0], 1));
    const b = Math.max(0.001, num(sz[1], a));
    const c = Math.max(0.001, num(sz[2], a));
    const key = `${s.kind}:${a.toFixed(3)}:${b.toFixed(3)}:${c.toFixed(3)}`;
    const cached = this.geometries.get(key);
    if (cached) return cached;
    let g: THREE.BufferGeometry;
    switch (s.kind) {
      case 'box': g = new THREE.BoxGeometry(a, b, c); break;
      case 'sphere': g = new THREE.SphereGeometry(a, 24, 16); break;
      case 'cylinder': g = new THREE.CylinderGeometry(a, a, b, 24); break;
      case 'cone': g = new THREE.ConeGeometry(a, b, 24); break;
      // The capsule's height is its whole height, caps included.
      case 'capsule': g = new THREE.CapsuleGeometry(a, Math.max(0, b - 2 * a), 6, 16); break;
      case 'plane': g = new THREE.PlaneGeometry(a, b).rotateX(-Math.PI / 2); break;
      default:
        console.warn(`lifesim: unknown shape kind "${String(s.kind)}"`);
        return null;
    }
    this.geometries.set(key, g);
    return g;
  }

  private material(s: Shape): THREE.MeshLambertMaterial {
    const opacity = THREE.MathUtils.clamp(num(s.opacity, 1), 0, 1);
    const key = `${s.color ?? ''}|${opacity.toFixed(2)}|${s.emissive ?? ''}|${s.kind === 'plane'}`;
    const cached = this.materials.get(key);
    if (cached) {
      this.markGround(cached, s, opacity);
      return cached;
    }
    const m = new THREE.MeshLambertMaterial({
      color: color(s.color, '#c8b8a6'),
      transparent: opacity < 0.99,
      opacity,
      depthWrite: opacity >= 0.99,
      side: s.kind === 'plane' ? THREE.DoubleSide : THREE.FrontSide,
    });
    if (s.emissive) {
      m.emissive = color(s.emissive, '#000000');
      m.emissiveIntensity = 1.1;
    }
    this.materials.set(key, m);
    this.markGround(m, s, opacity);
    return m;
  }

  /** Floors, streets and the ground: flat, wide and opaque. Rain darkens them. */
  private markGround(m: THREE.MeshLambertMaterial, s: Shape, opacity: number): void {
    if (this.groundMaterials.has(m) || opacity < 0.99) return;
    const [sx, sy, sz] = vec(s.size, 1);
    const flat = s.kind === 'plane' || (s.kind === 'box' && sy <= 0.3 && Math.min(sx, sz) >= 1.5);
    if (!flat) return;
    this.groundMaterials.set(m, m.color.clone());
    this.wetten(m, this.groundMaterials.get(m)!);
  }

  private setLabel(e: NodeEntry, text: string | undefined): void {
    if (!text) {
      if (e.label) { e.label.remove(); e.label = null; this.labelled.delete(e); }
      return;
    }
    if (!e.label) {
      e.label = document.createElement('div');
      e.label.className = 'label3d';
      this.labelLayer.appendChild(e.label);
      this.labelled.add(e);
    }
    if (e.label.textContent !== text) {
      e.label.textContent = text;
      e.labelSize = null;
    }
  }

  /** A world ray through a point of the page, for taps in the 3D view. */
  rayAt(clientX: number, clientY: number): { o: Vec3; d: Vec3 } {
    const r = this.renderer.domElement.getBoundingClientRect();
    const ndc = new THREE.Vector2(((clientX - r.left) / r.width) * 2 - 1, -((clientY - r.top) / r.height) * 2 + 1);
    const ray = new THREE.Raycaster();
    this.camera.updateMatrixWorld();
    ray.setFromCamera(ndc, this.camera);
    const { origin: o, direction: d } = ray.ray;
    const round = (v: number) => Math.round(v * 1e4) / 1e4;
    return { o: [round(o.x), round(o.y), round(o.z)], d: [round(d.x), round(d.y), round(d.z)] };
  }

  // ---- The avatar's animation ----
  // The server publishes the avatar's pose on its node ("anim": walk, run, ride, rideIdle, an
  // action, or idle) with the pace its speed curve gives. The figure's nodes are drawn with
  // one mesh per shape here, legs and arms hung from hip and shoulder pivots, so that the pose
  // can swing them; the whole figure leans, bobs, sits or lies on top of that.
  private avatarPhase = 0;
  private avatarPosed = false;
  private avatarFigure: NodeEntry | null = null;
  private avatarParts: NodeEntry[] = [];
  private avatarPartCount = -1;

  /** The pose the avatar is drawn in, for the end-to-end tests. */
  avatarAnim(): string | null {
    const root = this.avatarId !== null ? this.nodes.get(this.avatarId) : undefined;
    return root ? root.data.anim?.name ?? 'idle' : null;
  }

  private animateAvatar(dt: number): boolean {
    const root = this.avatarId !== null ? this.nodes.get(this.avatarId) : undefined;
    if (!root) return false;
    let figure = this.avatarFigure;
    if (!figure || figure.obj.parent !== root.obj || !figure.obj.visible) {
      figure = [...this.nodes.values()].find((n) => n.obj.parent === root.obj && n.obj.visible &&
        (n.data.name === 'BoyModel' || n.data.name === 'GirlModel')) ?? null;
      this.avatarFigure = figure;
      this.avatarPartCount = -1;
    }
    if (!figure) return false;
    const name = root.data.anim?.name ?? 'idle';
    const pace = Math.max(0, Math.min(4, Number(root.data.anim?.speed ?? 1) || 1));
    const rate: Record<string, number> = { walk: 7, run: 11, ride: 4, pushup: 4, wave: 9, eat: 5, wash: 6, sing: 3 };
    this.avatarPhase = (this.avatarPhase + dt * pace * (rate[name] ?? 0)) % (Math.PI * 200);
    const ph = this.avatarPhase;
    const sin = Math.sin(ph);
    // Limb angles (radians about the body's x axis; negative swings forward) and the figure's.
    let legL = 0, legR = 0, armL = 0, armR = 0, armSideR = 0, lean = 0, lift = 0, pitch = 0;
    switch (name) {
      case 'walk': legL = 0.5 * sin; legR = -legL; armL = -0.4 * sin; armR = -armL; lift = 0.025 * Math.abs(sin); break;
      case 'run': legL = 0.95 * sin; legR = -legL; armL = -0.9 * sin; armR = -armL; lean = 0.2; lift = 0.07 * Math.abs(sin); break;
      case 'ride': case 'rideIdle': legL = legR = -0.35; armL = armR = -1.0; lift = 0.1 + (name === 'ride' ? 0.015 * sin : 0); lean = 0.12; break;
      case 'sit': legL = legR = -1.5; armL = armR = -0.35; lift = -0.42; break;
      case 'lie': pitch = -Math.PI / 2; lift = 0.25; armL = armR = 0.1; break;
      case 'pushup': pitch = Math.PI / 2 * 0.85; lift = 0.35 + 0.08 * sin; armL = armR = -1.5 - 0.25 * sin; break;
      case 'sing': armR = -2.2; armL = -0.5; lean = 0.05 * sin; break;
      case 'eat': armR = -1.7 + 0.35 * sin; break;
      case 'wash': armL = -2.6 + 0.3 * sin; armR = -2.6 - 0.3 * sin; break;
      case 'wave': armR = -2.9; armSideR = 0.35 * sin; break;
      default: break;
    }
    const still = name === 'idle' || name === '';
    if (still && !this.avatarPosed) return false;
    this.avatarPosed = !still;
    figure.obj.position.copy(figure.targetPos).add(new THREE.Vector3(0, lift, 0));
    figure.obj.quaternion.copy(figure.targetQuat).multiply(
      new THREE.Quaternion().setFromEuler(new THREE.Euler(lean + pitch, 0, 0, 'YXZ')));
    figure.obj.traverse((o) => {
      const limb = o.userData.limb as string | undefined;
      if (!limb) return;
      const a = limb === 'legL' ? legL : limb === 'legR' ? legR : limb === 'armL' ? armL : armR;
      o.rotation.set(a, 0, limb === 'armR' ? armSideR : 0);
    });
    if (this.avatarPartCount !== figure.obj.children.length) {
      const f = figure;
      this.avatarParts = [...this.nodes.values()].filter((n) => n.obj.parent === f.obj);
      this.avatarPartCount = figure.obj.children.length;
    }
    for (const part of this.avatarParts) this.splitForPose(part, part.obj.position);
    return true;
  }

  /** One mesh per shape, limbs under pivots, for a part of the avatar's figure. */
  private splitForPose(e: NodeEntry, offset: THREE.Vector3): void {
    if (e.body.userData.poseKey === e.shapesKey) return;
    disposeBody(e.body);
    e.body.clear();
    for (const s of e.data.shapes ?? []) {
      if (!s) continue;
      const geo = this.geometry(s);
      if (!geo) continue;
      const mesh = new THREE.Mesh(geo, this.material(s));
      const [x, y, z] = vec(s.pos, 0);
      const [rx, ry, rz] = vec(s.rot, 0);
      mesh.position.set(x, y, z);
      mesh.rotation.set(rx * DEG, ry * DEG, rz * DEG, 'YXZ');
      mesh.castShadow = true;
      mesh.receiveShadow = true;
      const fx = x + offset.x;
      const fy = y + offset.y;
      let limb = '';
      if (Math.abs(fx) >= 0.2 && fy > 0.7 && fy < 1.45) limb = fx < 0 ? 'armL' : 'armR';
      else if (Math.abs(fx) > 0.03 && Math.abs(fx) < 0.2 && fy < 0.84) limb = fx < 0 ? 'legL' : 'legR';
      if (!limb) {
        e.body.add(mesh);
        continue;
      }
      const pivot = new THREE.Group();
      pivot.userData.limb = limb;
      const py = (limb.startsWith('arm') ? 1.4 : 0.86) - offset.y;
      pivot.position.set(0, py, 0);
      mesh.position.y -= py;
      pivot.add(mesh);
      e.body.add(pivot);
    }
    e.body.userData.poseKey = e.shapesKey;
    this.shadowsStale = true;
  }

  frame(dt: number): void {
    const k = 1 - Math.exp(-dt * 9);
    this.camPos.lerp(this.targetPos, k);
    this.camLook.lerp(this.targetLook, k);
    this.camFov += (this.targetFov - this.camFov) * k;
    // Eased to within a tenth of a millimetre: there, and nothing left to draw for it.
    if (this.camPos.distanceToSquared(this.targetPos) < 1e-8 && this.camLook.distanceToSquared(this.targetLook) < 1e-8 &&
      Math.abs(this.camFov - this.targetFov) < 1e-4) {
      this.camPos.copy(this.targetPos);
      this.camLook.copy(this.targetLook);
      this.camFov = this.targetFov;
    } else {
      this.needsDraw = true;
    }
    this.camera.position.copy(this.camPos);
    this.camera.lookAt(this.camLook);
    if (Math.abs(this.camera.fov - this.camFov) > 0.01) {
      this.camera.fov = this.camFov;
      this.camera.updateProjectionMatrix();
    }
    this.sky.position.copy(this.camPos);
    this.horizon.position.x = this.camPos.x;
    this.horizon.position.z = this.camPos.z;

    const kn = 1 - Math.exp(-dt * 18);
    if (this.moving.size) this.shadowsStale = this.needsDraw = true;
    for (const e of this.moving) {
      e.obj.position.lerp(e.targetPos, kn);
      e.obj.quaternion.slerp(e.targetQuat, kn);
      if (e.obj.position.distanceToSquared(e.targetPos) < 1e-6 && e.obj.quaternion.angleTo(e.targetQuat) < 1e-3) {
        e.obj.position.copy(e.targetPos);
        e.obj.quaternion.copy(e.targetQuat);
        this.moving.delete(e);
      }
    }
    if (this.animateAvatar(dt)) this.needsDraw = true;

    // The sun's shadow box follows what the camera looks at, in whole metres: an easing camera
    // neither redraws the shadows every frame nor makes their edges crawl.
    const fx = Math.round(this.camLook.x);
    const fy = Math.round(this.camLook.y);
    const fz = Math.round(this.camLook.z);
    if (fx !== this.sunFocus.x || fy !== this.sunFocus.y || fz !== this.sunFocus.z) {
      this.sunFocus.set(fx, fy, fz);
      this.placeSun();
      this.shadowsStale = true;
      this.lampsStale = true;
    }
    if (this.lightT < 1) {
      this.lightT = Math.min(1, this.lightT + dt / LIGHT_BLEND);
      const t = this.lightT * this.lightT * (3 - 2 * this.lightT);
      mixLight(this.lightNow, this.lightFrom, this.lightTo, t);
      this.applyLight(this.lightNow);
    }
    if (this.lampsStale) this.placeLamps();
    if (this.rain?.visible) {
      this.rainTime += dt;
      this.rain.material.uniforms.time.value = this.rainTime % 1000;
      this.rain.material.uniforms.center.value.copy(this.camPos);
      this.needsDraw = true;
    }
    const solids = this.solidMeshes();
    if (this.needsDraw) this.fadeWhatHidesTheAvatar(solids);
    if (this.shadowsStale) {
      this.renderer.shadowMap.needsUpdate = true;
      this.shadowsStale = false;
      this.needsDraw = true;
    }
    if (this.needsDraw) {
      this.renderer.render(this.scene, this.camera);
      this.renderedFrames++;
      this.needsDraw = false;
      this.pace(dt);
    } else {
      // The pace is measured over frames drawn one after another only.
      this.paceTime = this.paceFrames = 0;
    }
    if (this.nodes.size > 0) this.drawnFrames++;
    this.placeLabels(solids);
  }

  /** Opaque meshes in view, the avatar's own left out: what can hide the avatar or a label. */
  private solidMeshes(): THREE.Mesh[] {
    const avatar = this.avatarId !== null ? this.nodes.get(this.avatarId)?.obj : undefined;
    const out: THREE.Mesh[] = [];
    const walk = (o: THREE.Object3D) => {
      if (!o.visible || o === avatar) return;
      if (o instanceof THREE.Mesh && !(this.faded.get(o) ?? o.material).transparent) out.push(o);
      for (const c of o.children) walk(c);
    };
    walk(this.root);
    return out;
  }

  /** Walls and furniture between the camera and the avatar are drawn faint, so it is never lost. */
  private fadeWhatHidesTheAvatar(solids: THREE.Mesh[]): void {
    const hiding = new Set<THREE.Mesh>();
    const avatar = this.avatarId !== null ? this.nodes.get(this.avatarId) : undefined;
    if (avatar && avatar.obj.parent) {
      const feet = avatar.obj.getWorldPosition(new THREE.Vector3());
      const from = this.camera.position;
      // The head, the chest and the knees: any of them hidden fades what hides it.
      for (const h of [avatar.labelAnchor.y - 0.45, 1.0, 0.45]) {
        const to = feet.clone().setY(feet.y + h);
        const dist = from.distanceTo(to);
        this.ray.set(from, to.clone().sub(from).normalize());
        this.ray.far = dist - 0.25;
        for (const hit of this.ray.intersectObjects(solids, false)) hiding.add(hit.object as THREE.Mesh);
      }
    }
    for (const [mesh, material] of this.faded) {
      if (hiding.has(mesh)) continue;
      mesh.material = material;
      this.faded.delete(mesh);
      this.needsDraw = true;
    }
    for (const mesh of hiding) {
      if (this.faded.has(mesh)) continue;
      const material = mesh.material as THREE.Material;
      let faint = this.fadedMaterials.get(material);
      if (!faint) {
        faint = material.clone();
        faint.transparent = true;
        faint.opacity = 0.18;
        faint.depthWrite = false;
        this.fadedMaterials.set(material, faint);
      }
      this.faded.set(mesh, material);
      mesh.material = faint;
      this.needsDraw = true;
    }
  }

  /** The page's interface that labels keep clear of, read a few times a second. */
  private readObstacles(): void {
    const out: Rect[] = [];
    const add = (el: Element) => {
      const r = el.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) out.push({ x0: r.left - 4, y0: r.top - 4, x1: r.right + 4, y1: r.bottom + 4 });
    };
    const stick = document.getElementById('stick');
    if (stick && getComputedStyle(stick).display !== 'none') add(stick);
    // What a canvas places on the screen; a bare row (the tip bar) counts by its buttons.
    for (const el of document.querySelectorAll('#ui .w-canvas > :not(.w-modal)')) {
      if (!(el instanceof HTMLElement) || !el.offsetParent) continue;
      if (getComputedStyle(el).backgroundColor === 'rgba(0, 0, 0, 0)') {
        for (const b of el.querySelectorAll('.w-button, .w-text, .w-image')) if ((b as HTMLElement).offsetParent) add(b);
      } else {
        add(el);
      }
    }
    this.obstacles = out;
  }

  /** The avatar's head and shoulders on screen, in the view's pixels, which no label may cover. */
  avatarHead(w = this.container.clientWidth, h = this.container.clientHeight): Rect | null {
    const avatar = this.avatarId !== null ? this.nodes.get(this.avatarId) : undefined;
    if (!avatar || !avatar.obj.parent || !avatar.obj.visible) return null;
    const box = new THREE.Box3().setFromObject(avatar.body);
    if (box.isEmpty()) return null;
    box.min.y = box.max.y - 0.55;
    const r: Rect = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
    const p = new THREE.Vector3();
    for (let i = 0; i < 8; i++) {
      p.set(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z).project(this.camera);
      if (p.z > 1) return null;
      const x = (p.x * 0.5 + 0.5) * w;
      const y = (-p.y * 0.5 + 0.5) * h;
      r.x0 = Math.min(r.x0, x); r.x1 = Math.max(r.x1, x);
      r.y0 = Math.min(r.y0, y); r.y1 = Math.max(r.y1, y);
    }
    return r;
  }

  /**
   * Puts each label over its object, unless the object is out of sight (hidden, far, behind a
   * wall). Nearer objects choose first; a label that would cover another, the HUD, the stick or
   * the avatar's head moves a step up (or down), and is hidden when no step is free.
   */
  private placeLabels(solids: THREE.Mesh[]): void {
    if (this.labelled.size === 0) return;
    const w = this.container.clientWidth;
    const h = this.container.clientHeight;
    if (this.drawnFrames % 10 === 0 || this.obstacles.length === 0) this.readObstacles();
    // Rays are the dear part: each label looks for walls every fourth frame, in turns.
    const rayTurn = this.drawnFrames % 4;
    const from = this.camera.position;
    const wanted: { e: NodeEntry; x: number; y: number; dist: number; opacity: number }[] = [];
    let i = 0;
    const p = new THREE.Vector3();
    for (const e of this.labelled) {
      const turn = i++ % 4 === rayTurn;
      let shown = e.obj.parent !== null;
      for (let o: THREE.Object3D | null = e.obj; shown && o && o !== this.root; o = o.parent) {
        if (!o.visible) shown = false;
      }
      if (!shown) continue;
      p.copy(e.labelAnchor);
      e.obj.localToWorld(p);
      const dist = p.distanceTo(from);
      if (turn) {
        this.ray.set(from, p.clone().sub(from).normalize());
        this.ray.far = Math.max(0, dist - 0.05);
        // A wall drawn faint for the avatar's sake hides nothing.
        e.labelBlocked = this.ray
          .intersectObjects(solids, false)
          .some((hit) => !this.faded.has(hit.object as THREE.Mesh) && !this.inside(hit.object, e.obj));
      }
      if (e.labelBlocked) continue;
      p.project(this.camera);
      if (!(p.z < 1 && p.z > -1 && dist < 45 && Math.abs(p.x) < 1.1 && Math.abs(p.y) < 1.1)) continue;
      wanted.push({ e, x: (p.x * 0.5 + 0.5) * w, y: (-p.y * 0.5 + 0.5) * h, dist, opacity: THREE.MathUtils.clamp((45 - dist) / 12, 0, 1) });
    }
    // Sizes are read before anything is written, so the page lays out once.
    for (const { e } of wanted) {
      if (!e.labelSize && e.label) {
        e.label.hidden = false;
        e.labelSize = { w: e.label.offsetWidth, h: e.label.offsetHeight };
      }
    }
    wanted.sort((a, b) => a.dist - b.dist);
    const taken: Rect[] = [...this.obstacles];
    const head = this.avatarHead(w, h);
    if (head) taken.push(head);
    const placed = new Set<NodeEntry>();
    for (const c of wanted) {
      const { w: lw, h: lh } = c.e.labelSize!;
      const step = lh + 4;
      const at = (dx: number, dy: number): Rect => ({
        x0: c.x + dx - lw / 2 - 2, y0: c.y - lh - 6 - dy, x1: c.x + dx + lw / 2 + 2, y1: c.y - dy,
      });
      const fits = (r: Rect) => r.y0 >= 0 && r.x0 >= -lw / 2 && r.x1 <= w + lw / 2;
      // Over the object; else where it was last frame, so labels do not hop about; then a little
      // aside from whatever is in the way, then a step up, or down (over the object) under the HUD.
      const tries: [number, number][] = [[0, 0], [c.e.labelDx, c.e.labelLift]];
      const clash = taken.find((t) => overlaps(at(0, 0), t));
      if (clash) {
        const r = at(0, 0);
        const right = clash.x1 - r.x0 + 1;
        const left = r.x1 - clash.x0 + 1;
        if (right < lw * 0.75) tries.push([right, 0]);
        if (left < lw * 0.75) tries.push([-left, 0]);
      }
      tries.push([0, step], [0, -step], [0, 2 * step], [0, 3 * step]);
      let rect: Rect | null = null;
      let dx = 0;
      let lift = 0;
      for (const [x, y] of tries) {
        const r = at(x, y);
        if (fits(r) && !taken.some((t) => overlaps(r, t))) {
          [dx, lift, rect] = [x, y, r];
          break;
        }
      }
      if (!rect) continue;
      taken.push(rect);
      placed.add(c.e);
      c.e.labelLift = lift;
      c.e.labelDx = dx;
      const el = c.e.label!;
      el.style.transform = `translate(${(c.x + dx).toFixed(1)}px, ${(c.y - lift).toFixed(1)}px) translate(-50%, -100%)`;
      el.style.opacity = String(c.opacity);
    }
    for (const e of this.labelled) {
      if (!placed.has(e)) e.labelLift = e.labelDx = 0;
      e.label!.hidden = !placed.has(e);
    }
  }

  /** Whether `o` is part of `node` (or of something inside it). */
  private inside(o: THREE.Object3D, node: THREE.Object3D): boolean {
    for (let x: THREE.Object3D | null = o; x; x = x.parent) if (x === node) return true;
    return false;
  }
}
