// Talks to the game server: the event stream of snapshots and diffs, and batched input posts.
import type { InputEvent, ServerMessage } from './types';

/** The page's ?token=... is passed on to every request the client makes. */
function withToken(path: string): string {
  const url = new URL(path, window.location.href);
  const token = new URLSearchParams(window.location.search).get('token');
  if (token) url.searchParams.set('token', token);
  return url.toString();
}

/** A name for this page, so the server can tell which of its pages are open and visible. */
function newPageId(): string {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export interface ConnectionHandlers {
  message(m: ServerMessage): void;
  /** Called with false when the stream drops; the next snapshot means it is back. */
  lost(): void;
}

export class Connection {
  private source: EventSource | null = null;
  private queue: InputEvent[] = [];
  private posting = false;
  private retryTimer = 0;
  readonly page = newPageId();
  private readonly eventsUrl = withToken(`events?page=${this.page}`);
  private readonly inputUrl = withToken('input');

  constructor(private readonly handlers: ConnectionHandlers) {}

  /** Stops for good: the game has closed, there is nothing to reconnect to. */
  stop(): void {
    window.clearTimeout(this.retryTimer);
    this.source?.close();
    this.source = null;
  }

  start(): void {
    this.source?.close();
    const es = new EventSource(this.eventsUrl);
    this.source = es;
    es.onmessage = (e: MessageEvent<string>) => {
      let msg: ServerMessage;
      try {
        msg = JSON.parse(e.data) as ServerMessage;
      } catch (err) {
        console.warn('lifesim: unreadable message from server', err);
        return;
      }
      if (!msg || (msg.t !== 'snapshot' && msg.t !== 'diff')) return;
      // Every (re)connection starts unseen on the server: say whether anyone is looking.
      if (msg.t === 'snapshot') this.reportVisibility();
      try {
        this.handlers.message(msg);
      } catch (err) {
        // One bad message must not end the stream; the next snapshot repairs the state.
        console.error('lifesim: could not apply message', err);
      }
    };
    es.onerror = () => {
      this.handlers.lost();
      // EventSource retries by itself after a network error, but gives up for good after an
      // HTTP error answer; then we start over ourselves.
      if (es.readyState === EventSource.CLOSED && this.source === es) {
        window.clearTimeout(this.retryTimer);
        this.retryTimer = window.setTimeout(() => this.start(), 2000);
      }
    };
  }

  /** Tells the server whether this page is shown; the game's clock runs only while one is. */
  reportVisibility(): void {
    this.send({ t: 'app', state: document.hidden ? 'pause' : 'resume', page: this.page });
    // No animation frame runs in a hidden tab, so this one goes out now.
    this.flush();
  }

  /** Queues an event; everything queued in one frame goes out as one post. */
  send(ev: InputEvent): void {
    const last = this.queue[this.queue.length - 1];
    if (last && ev.t === 'look' && last.t === 'look') {
      last.dx += ev.dx;
      last.dy += ev.dy;
      return;
    }
    if (ev.t === 'joystick' || ev.t === 'slider') {
      // Only the latest stick position or slider value matters.
      const i = this.queue.findIndex(
        (q) => q.t === ev.t && (ev.t === 'joystick' || (q.t === 'slider' && q.id === ev.id)),
      );
      if (i >= 0) this.queue.splice(i, 1);
    }
    this.queue.push(ev);
  }

  /** Sends what was queued; called once per animation frame. One post is in flight at a time. */
  flush(): void {
    if (this.posting || this.queue.length === 0) return;
    const batch = this.queue;
    this.queue = [];
    this.posting = true;
    fetch(this.inputUrl, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(batch),
    })
      .catch((err) => console.warn('lifesim: input not delivered', err))
      .finally(() => {
        this.posting = false;
      });
  }

  /** For the page going away: no frame will follow, so send at once and let it outlive the page. */
  sendNow(ev: InputEvent): void {
    if (ev.t === 'app') ev.page = this.page;
    const body = JSON.stringify([...this.queue, ev]);
    this.queue = [];
    fetch(this.inputUrl, { method: 'POST', body, keepalive: true, headers: { 'Content-Type': 'application/json' } }).catch(() => {});
  }
}
