// The 3D view: mirrors the server's object tree in three.js, with sky, fog, sun and labels.
import * as THREE from 'three';
import type { CameraInfo, SceneInfo, SceneNode, Shape, Vec3 } from './types';

const DEG = Math.PI / 180;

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
  private readonly materials = new Map<string, THREE.Material>();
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

  constructor(private readonly container: HTMLElement, private readonly labelLayer: HTMLElement) {
    const phone = Math.min(window.innerWidth, window.innerHeight) < 500;
    this.renderer = new THREE.WebGLRenderer({ antialias: !phone || window.devicePixelRatio < 2, powerPreference: 'high-performance' });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    this.renderer.shadowMap.enabled = true;
    this.renderer.shadowMap.type = THREE.PCFShadowMap;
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
    this.sky.renderOrder = -1;
    this.sky.frustumCulled = false;
    this.scene.add(this.sky);

    // A wide ground far below every scene, faded by the fog, so the world's edge meets the sky
    // softly instead of ending in a hard line.
    this.horizon = new THREE.Mesh(
      new THREE.CircleGeometry(480, 48).rotateX(-Math.PI / 2),
      new THREE.MeshBasicMaterial({ color: '#b9b3a4' }),
    );
    this.horizon.position.y = -0.6;
    this.horizon.renderOrder = -1;
    this.scene.add(this.horizon);

    this.hemi = new THREE.HemisphereLight('#dde8f0', '#8a7560', 1.2);
    this.scene.add(this.hemi);

    this.sun = new THREE.DirectionalLight('#fff0dc', 2.2);
    this.sun.castShadow = true;
    const size = phone ? 1024 : 2048;
    this.sun.shadow.mapSize.set(size, size);
    const sc = this.sun.shadow.camera;
    sc.left = -28; sc.right = 28; sc.top = 28; sc.bottom = -28; sc.near = 1; sc.far = 140;
    this.sun.shadow.bias = -0.0006;
    this.sun.shadow.normalBias = 0.045;
    this.sun.shadow.radius = 3;
    this.scene.add(this.sun, this.sun.target);

    this.resize();
    new ResizeObserver(() => this.resize()).observe(container);
  }

  /** Frames drawn with at least one object in view; the loading screen waits for the first. */
  get framesDrawn(): number {
    return this.drawnFrames;
  }

  private resize(): void {
    const w = Math.max(1, this.container.clientWidth);
    const h = Math.max(1, this.container.clientHeight);
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
  }

  /** Forgets every object: a new snapshot replaces the whole world. */
  reset(): void {
    for (const e of this.nodes.values()) e.label?.remove();
    this.nodes.clear();
    this.labelled.clear();
    this.moving.clear();
    this.orphans.clear();
    this.root.clear();
    this.avatarId = null;
  }

  setScene(info: SceneInfo): void {
    const sky = color(info.sky, '#9fc4e0');
    const fog = color(info.fog, '#dfe6e4');
    this.skyUniforms.top.value.copy(sky);
    this.skyUniforms.horizon.value.copy(fog);
    (this.scene.background as THREE.Color).copy(fog);
    this.fog.color.copy(fog);
    this.hemi.color.copy(sky).lerp(new THREE.Color('#ffffff'), 0.5);
    this.horizon.material.color.copy(fog).lerp(new THREE.Color('#7d7464'), 0.22);
    const ambient = THREE.MathUtils.clamp(num(info.ambient, 0.6), 0, 3);
    const sun = THREE.MathUtils.clamp(num(info.sun, 0.9), 0, 3);
    this.hemi.intensity = ambient * 2.6;
    this.sun.intensity = sun * 2.5;
    this.sun.castShadow = sun > 0.05;
  }

  setAvatar(id: number | null): void {
    this.avatarId = id;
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
  }

  private applyNode(n: SceneNode, snap: boolean): void {
    let e = this.nodes.get(n.id);
    const fresh = !e;
    if (!e) {
      const obj = new THREE.Group();
      const body = new THREE.Group();
      obj.add(body);
      e = {
        data: n, obj, body, shapesKey: '', label: null,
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
    // Descendants went with their parent's object; forget them too.
    for (const e of [...this.nodes.values()]) {
      let o: THREE.Object3D | null = e.obj;
      while (o && o !== this.root) o = o.parent;
      if (!o) drop(e);
    }
  }

  private buildShapes(e: NodeEntry, shapes: Shape[]): void {
    e.body.clear();
    let top = 0;
    for (const s of shapes) {
      if (!s) continue;
      const geo = this.geometry(s);
      if (!geo) continue;
      const mesh = new THREE.Mesh(geo, this.material(s));
      const [x, y, z] = vec(s.pos, 0);
      const [rx, ry, rz] = vec(s.rot, 0);
      mesh.position.set(x, y, z);
      mesh.rotation.set(rx * DEG, ry * DEG, rz * DEG, 'YXZ');
      const see = num(s.opacity, 1) >= 0.99;
      mesh.castShadow = see && s.kind !== 'plane';
      mesh.receiveShadow = true;
      e.body.add(mesh);
      geo.computeBoundingBox();
      mesh.updateMatrix();
      const box = geo.boundingBox!.clone().applyMatrix4(mesh.matrix);
      top = Math.max(top, box.max.y);
    }
    e.labelAnchor.set(0, top + 0.35, 0);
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

  private material(s: Shape): THREE.Material {
    const opacity = THREE.MathUtils.clamp(num(s.opacity, 1), 0, 1);
    const key = `${s.color ?? ''}|${opacity.toFixed(2)}|${s.emissive ?? ''}|${s.kind === 'plane'}`;
    const cached = this.materials.get(key);
    if (cached) return cached;
    const m = new THREE.MeshStandardMaterial({
      color: color(s.color, '#c8b8a6'),
      roughness: 0.88,
      metalness: 0,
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
    return m;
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
    if (e.label.textContent !== text) e.label.textContent = text;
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

  frame(dt: number): void {
    const k = 1 - Math.exp(-dt * 9);
    this.camPos.lerp(this.targetPos, k);
    this.camLook.lerp(this.targetLook, k);
    this.camFov += (this.targetFov - this.camFov) * k;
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
    for (const e of this.moving) {
      e.obj.position.lerp(e.targetPos, kn);
      e.obj.quaternion.slerp(e.targetQuat, kn);
      if (e.obj.position.distanceToSquared(e.targetPos) < 1e-6 && e.obj.quaternion.angleTo(e.targetQuat) < 1e-3) {
        e.obj.position.copy(e.targetPos);
        e.obj.quaternion.copy(e.targetQuat);
        this.moving.delete(e);
      }
    }

    // The sun's shadow box follows what the camera looks at.
    const focus = this.camLook;
    this.sun.target.position.copy(focus);
    this.sun.position.set(focus.x - 22, focus.y + 40, focus.z + 16);

    this.renderer.render(this.scene, this.camera);
    if (this.nodes.size > 0) this.drawnFrames++;
    this.placeLabels();
  }

  private placeLabels(): void {
    if (this.labelled.size === 0) return;
    const w = this.container.clientWidth;
    const h = this.container.clientHeight;
    const p = new THREE.Vector3();
    for (const e of this.labelled) {
      const el = e.label!;
      let shown = true;
      for (let o: THREE.Object3D | null = e.obj; o && o !== this.root; o = o.parent) {
        if (!o.visible) { shown = false; break; }
      }
      if (shown && e.obj.parent === null) shown = false;
      if (shown) {
        p.copy(e.labelAnchor);
        e.obj.localToWorld(p);
        const dist = p.distanceTo(this.camera.position);
        p.project(this.camera);
        shown = p.z < 1 && p.z > -1 && dist < 45 && Math.abs(p.x) < 1.1 && Math.abs(p.y) < 1.1;
        if (shown) {
          const x = (p.x * 0.5 + 0.5) * w;
          const y = (-p.y * 0.5 + 0.5) * h;
          el.style.transform = `translate(${x.toFixed(1)}px, ${y.toFixed(1)}px) translate(-50%, -100%)`;
          el.style.opacity = String(THREE.MathUtils.clamp((45 - dist) / 12, 0, 1));
          el.style.zIndex = String(Math.round((1 - p.z) * 10000));
        }
      }
      el.hidden = !shown;
    }
  }
}
