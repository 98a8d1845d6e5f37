// What the browser extension's end-to-end tests share: the test host with its browser bridge
// on its socket in a data folder of the test's own, a small server of login pages, and Debian's
// Chromium with the extension loaded, driven through playwright-core. The browser reaches the
// bridge as it does the application's: its profile holds the host manifest that names the
// build's relay, and the relay finds the socket through XDG_DATA_HOME, which the browser hands
// on to it.
//
// ROVUDOVA_TESTHOST names the test host, BROWSER_RELAY the relay and EXTENSION_DIR the
// extension's folder (set by CTest); CHROMIUM the browser (default /usr/bin/chromium).

import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import assert from 'node:assert/strict';

import { chromium } from 'playwright-core';

export const extensionDir = process.env.EXTENSION_DIR;
const testHost = process.env.ROVUDOVA_TESTHOST;
const relay = process.env.BROWSER_RELAY;
export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// The data home of this test's application: its "Rovudova" folder holds the bridge's socket,
// where the relay of every browser of the test looks for it.
export const dataHome = mkdtempSync(join(tmpdir(), 'extension-data-'));
export const socketPath = join(dataHome, 'Rovudova', 'browser.sock');
process.on('exit', () => rmSync(dataHome, { recursive: true, force: true }));

// The extension's id, as Chromium derives it from the public key in its manifest: the first
// 16 bytes of the key's SHA-256, each half-byte a letter from "a" to "p".
const { key } = JSON.parse(readFileSync(join(extensionDir, 'manifest.json'), 'utf8'));
export const extensionId = [...createHash('sha256').update(Buffer.from(key, 'base64')).digest('hex').slice(0, 32)]
    .map((digit) => String.fromCharCode(97 + parseInt(digit, 16))).join('');
export const hostName = 'com.zureriziv.rovudova';

// Why the browser tests cannot run here, or false. Only a missing browser counts: everything
// else they need is built or installed with the build.
export const skipReason = existsSync(chromiumPath)
    ? false
    : `${chromiumPath} is missing: scripts/install-deps.sh installs Debian's chromium`;

// The extension's texts as chrome.i18n gives them in `language`.
const locales = {};
export function textIn(language, key, ...values) {
    locales[language] ??= JSON.parse(readFileSync(join(extensionDir, '_locales', language, 'messages.json'), 'utf8'));
    let message = locales[language][key].message;
    const placeholders = locales[language][key].placeholders ?? {};
    for (const [name, { content }] of Object.entries(placeholders))
        message = message.replaceAll(`$${name.toUpperCase()}$`, values[Number(content.slice(1)) - 1]);
    return message;
}
// The tests run the browser in Vietnamese, the extension's source language.
export const text = (key, ...values) => textIn('vi', key, ...values);

// The vault every test starts with: passwords of http://example.com and of one of its
// subdomains (both match http://login.example.com, where the test pages are), an API key of
// example.com (never listed), another site's password, and logins of example.com's https
// pages (a bare host) and of its port 8080, which a page on http://login.example.com is never
// offered.
export const seed = [
    { name: 'Example', value: 'example-password-1', kind: 'password', website: 'http://example.com', account: 'ana' },
    { name: 'Example SSO', value: 'sso-password-2', kind: 'password', website: 'http://sso.login.example.com', account: 'ana.sso' },
    { name: 'Example API', value: 'sk-example-api-key-3', kind: 'apiKey', website: 'http://example.com' },
    { name: 'Other site', value: 'other-password-4', kind: 'password', website: 'http://other.test', account: 'olga' },
    { name: 'Example https', value: 'https-password-5', kind: 'password', website: 'example.com', account: 'ana.https' },
    { name: 'Example 8080', value: 'port-password-6', kind: 'password', website: 'http://example.com:8080', account: 'ana.8080' },
];
export const seededValues = seed.map((entry) => entry.value);

// Resolves once `condition()` gives a truthy value, which it returns; fails after `timeout`.
export async function until(condition, timeout = 15000, what = 'a condition') {
    const start = Date.now();
    for (;;) {
        const value = await condition();
        if (value)
            return value;
        if (Date.now() - start > timeout)
            throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// The test host with its browser bridge on `socketPath`, seeded with `seed`. `options` are the
// host's own (--pair, --cards, --locked); `approve` answers the fill's authentication.
export async function startHost({ approve = 'allow', options = [] } = {}) {
    const folder = mkdtempSync(join(tmpdir(), 'extension-e2e-'));
    const seedFile = join(folder, 'seed.json');
    writeFileSync(seedFile, JSON.stringify(seed));
    mkdirSync(join(dataHome, 'Rovudova'), { recursive: true, mode: 0o700 });
    const child = spawn(testHost, ['--data-dir', join(folder, 'data'), '--socket', join(folder, 'cy.sock'),
        '--approve', approve, '--seed', seedFile, '--browser-bridge', socketPath, ...options],
    { stdio: ['pipe', 'pipe', 'pipe'] });
    const ended = new Promise((resolve) => child.once('exit', resolve));
    const lines = [];
    let errors = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    await new Promise((resolve, reject) => {
        createInterface({ input: child.stdout }).on('line', (line) => {
            lines.push(line);
            if (line === 'ready')
                resolve();
        });
        child.once('exit', (code) => reject(new Error(`the test host ended with ${code} before it was ready: ${errors}`)));
    });
    let stopped = false;
    return {
        lines,
        get errors() { return errors; },
        requests: () => lines.filter((line) => line.startsWith('request: ')),
        // Resolves once the host printed `line`, counting only lines after the first `after`.
        waitFor: (line, after = 0, timeout = 15000) =>
            until(() => lines.slice(after).includes(line), timeout, `the test host to print "${line}"`),
        send: (line) => child.stdin.write(`${line}\n`),
        async stop() {
            if (!stopped) {
                stopped = true;
                child.stdin.end();
                await ended;
            }
            rmSync(folder, { recursive: true, force: true });
        },
    };
}

const page = (title, body, script = '') => `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>${title}</title></head>
<body>${body}${script ? `<script>${script}</script>` : ''}</body></html>`;

// Login pages for any host name: /login (account and password), /signup (account, new
// password and its confirmation), /forge (a page script that tries to get something out of the
// extension), /flood (a page that submits its form by script), /framed (a login form and
// another site's login page in a frame) and /done, where the forms go.
const pages = {
    '/login': page('Login', `
        <form id="login" action="/done" method="post">
          <input id="username" name="username" autocomplete="username">
          <input id="password" name="password" type="password" autocomplete="current-password">
          <button id="submit" type="submit">Sign in</button>
        </form>`),
    '/signup': page('Sign up', `
        <form id="signup" action="/done" method="post">
          <input id="username" name="username" type="email">
          <input id="password" name="password" type="password" autocomplete="new-password">
          <input id="confirm" name="confirm" type="password" autocomplete="new-password">
          <button id="submit" type="submit">Create account</button>
        </form>`),
    '/forge': page('Forge', `
        <form><input id="username" autocomplete="username"><input id="password" type="password"></form>
        <pre id="out"></pre>`, `
        (async () => {
            const seen = [];
            // What a page can reach of the extension: no messaging API, no list.
            seen.push('runtime:' + typeof (window.chrome && window.chrome.runtime && window.chrome.runtime.sendMessage));
            const id = new URLSearchParams(location.search).get('id');
            try {
                if (window.chrome && window.chrome.runtime && window.chrome.runtime.sendMessage) {
                    const reply = await window.chrome.runtime.sendMessage(id, { type: 'lookup' });
                    seen.push('reply:' + JSON.stringify(reply));
                }
            } catch (error) {
                seen.push('refused');
            }
            // Messages of the kinds the extension sends itself, posted to the window.
            for (const message of [{ type: 'lookup', host: 'example.com' }, { type: 'fill', host: 'example.com', id },
                                   { type: 'save', host: 'example.com', password: 'forged-password-5' }])
                window.postMessage(message, '*');
            // A focus and clicks from script on the fields and on whatever the extension adds,
            // once the extension's script is in the page (it comes after the page loaded).
            const field = document.getElementById('password');
            await new Promise((resolve) => setTimeout(resolve, 1500));
            field.focus();
            for (const element of document.querySelectorAll('body *, html > *:not(head):not(body)')) {
                element.dispatchEvent(new MouseEvent('click', { bubbles: true }));
                if (element.shadowRoot)
                    seen.push('shadow:' + element.shadowRoot.textContent);
            }
            field.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
            field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
            await new Promise((resolve) => setTimeout(resolve, 1500));
            seen.push('password:' + field.value);
            document.getElementById('out').textContent = seen.join('\\n');
            document.title = 'forged';
        })();`),
    // A page that submits its own login form by script: at once, with no action of the user's,
    // and twenty times over from the user's one click on its button.
    '/flood': page('Flood', `
        <form id="login" action="/done" method="post">
          <input id="username" name="username" autocomplete="username">
          <input id="password" name="password" type="password" autocomplete="current-password">
          <button id="submit" type="button">Sign in</button>
        </form>`, `
        const form = document.getElementById('login');
        form.addEventListener('submit', (event) => event.preventDefault());
        const flood = () => {
            for (let i = 0; i < 20; ++i)
                form.requestSubmit();
        };
        document.getElementById('submit').addEventListener('click', flood);
        document.getElementById('username').value = 'mallory';
        document.getElementById('password').value = 'flood-password-7';
        flood();
        form.dispatchEvent(new SubmitEvent('submit', { bubbles: true, cancelable: true }));
        document.getElementById('password').focus();
        document.title = 'flooded';`),
    '/done': page('Done', '<p id="done">Signed in</p>'),
    // Another site's login page in a frame: /framed?site=login.example.com.
    '/framed': (url) => page('Framed', `
        <form><input id="username" autocomplete="username"><input id="password" type="password"></form>
        <iframe id="frame" width="500" height="300"
                src="http://${encodeURIComponent(url.searchParams.get('site'))}/login"></iframe>`),
};

// The pages are reached through this server as the browser's proxy, so that a site's pages
// have the origins of real sites (http://login.example.com, port 80) and no port of the test's.
export async function startPageServer() {
    const server = http.createServer((request, response) => {
        // A proxy is asked with the whole URL.
        const url = new URL(request.url, `http://${request.headers.host}`);
        const body = typeof pages[url.pathname] === 'function' ? pages[url.pathname](url) : pages[url.pathname];
        // The forms' bodies are read and dropped.
        request.resume();
        // A strict policy, as careful sites send: the extension's list must draw all the same.
        response.writeHead(body ? 200 : 404, {
            'Content-Type': 'text/html; charset=utf-8',
            'Cache-Control': 'no-store',
            'Content-Security-Policy': "default-src 'none'; script-src 'unsafe-inline'; form-action 'self'; frame-src http:",
        });
        response.end(body ?? 'not found');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address();
    return {
        proxy: `http://127.0.0.1:${port}`,
        url: (host, path) => `http://${host}${path}`,
        stop: () => new Promise((resolve) => server.close(resolve)),
    };
}

// Chromium with the extension loaded, on a fresh profile, in `language` (its translations
// come with Debian's chromium-l10n). With `pages`, every web page comes through that page
// server (loopback addresses never go through a proxy). The profile's host manifest names
// `relayPath` (the build's relay unless a test gives another); without `manifest` it has none
// until `writeHostManifest()`.
// With `netLog`, the browser records all its network traffic into that file (whole once it
// closed). `console` collects every console message of pages, the popup and the service worker.
export async function launchBrowser({ language = 'vi', pages = null, relayPath = relay, manifest = true, netLog = null } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'extension-profile-'));
    const writeHostManifest = () => {
        mkdirSync(join(profile, 'NativeMessagingHosts'), { recursive: true });
        writeFileSync(join(profile, 'NativeMessagingHosts', `${hostName}.json`), JSON.stringify({
            name: hostName,
            description: 'Rovudova',
            path: relayPath,
            type: 'stdio',
            allowed_origins: [`chrome-extension://${extensionId}/`],
        }));
    };
    if (manifest)
        writeHostManifest();
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath,
        headless: true,
        env: { ...process.env, LANGUAGE: language, XDG_DATA_HOME: dataHome },
        args: [
            '--headless', '--no-sandbox', '--disable-gpu',
            `--disable-extensions-except=${extensionDir}`, `--load-extension=${extensionDir}`,
            ...(pages ? [`--proxy-server=${pages.proxy}`] : []),
            ...(netLog ? [`--log-net-log=${netLog}`] : []),
        ],
    });
    const console = [];
    context.on('console', (message) => console.push(message.text()));
    const worker = context.serviceWorkers()[0] ?? await context.waitForEvent('serviceworker', { timeout: 20000 });
    assert.equal(new URL(worker.url()).host, extensionId, 'the extension was loaded under another id than its key gives');
    const shown = await worker.evaluate(() => chrome.i18n.getUILanguage());
    if (shown.split('-')[0] !== language) {
        await context.close();
        throw new Error(`Chromium runs in "${shown}", not "${language}": Debian's chromium-l10n is missing (scripts/install-deps.sh)`);
    }
    return {
        context,
        console,
        extensionId,
        origin: `chrome-extension://${extensionId}`,
        // Gives the running browser the host manifest, as the application does when it starts.
        writeHostManifest,
        // The service worker as it is now (it may have been stopped and started again).
        worker: () => context.serviceWorkers().find((candidate) => candidate.url().startsWith(`chrome-extension://${extensionId}/`)),
        async storage() {
            const popup = await context.newPage();
            await popup.goto(`chrome-extension://${extensionId}/popup.html`);
            const stored = await popup.evaluate(() => chrome.storage.local.get(null));
            await popup.close();
            return stored;
        },
        async close() {
            await context.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// The popup, opened as a page of its own. `state()` is what it says once it settled.
export async function openPopup(browser) {
    const popup = await browser.context.newPage();
    await popup.goto(`chrome-extension://${browser.extensionId}/popup.html`);
    const read = () => popup.evaluate(() => ({
        state: document.getElementById('state').dataset.state ?? '',
        line: document.getElementById('state').textContent,
        detail: document.getElementById('detail').textContent,
        connect: !document.getElementById('connect').hidden,
        disconnect: !document.getElementById('disconnect').hidden,
    }));
    return {
        page: popup,
        read,
        // Waits until the popup shows `state` and returns what it shows.
        state: (state, timeout) => until(async () => {
            const shown = await read();
            return shown.state === state && shown;
        }, timeout, `the popup to show "${state}"`),
        connect: () => popup.click('#connect'),
        disconnect: () => popup.click('#disconnect'),
        close: () => popup.close(),
    };
}

// Opens the popup again and again until it shows `state` (the application's state changes
// only reach it when it opens); returns what it shows, with the popup left open.
export async function popupShowing(browser, state, timeout = 15000) {
    let shown = null;
    await until(async () => {
        const popup = await openPopup(browser);
        const settled = await until(async () => {
            const now = await popup.read();
            return now.state !== '' && now;
        }, timeout, 'the popup to settle');
        if (settled.state === state) {
            shown = { popup, ...settled };
            return true;
        }
        await popup.close();
        return false;
    }, timeout, `the popup to show "${state}"`);
    return shown;
}

// Pairs through the popup with a host that allows it; returns the popup.
export async function pair(browser, host) {
    const popup = await openPopup(browser);
    await popup.state('unpaired');
    await popup.connect();
    await host.waitFor('card: pairing');
    await popup.state('paired');
    return popup;
}

// The extension's list beside a field, read and clicked through the DevTools protocol: it
// lives in a closed shadow root, which the page (and so playwright's selectors) cannot reach.
// With `frame`, the list of that frame; without, the top document's own. A frame of another
// site runs in a process of its own, with a session of its own.
export async function extensionList(page, frame = null) {
    const ownSession = frame && await page.context().newCDPSession(frame).catch(() => null);
    const cdp = ownSession ?? await page.context().newCDPSession(page);
    const inFrame = frame && !ownSession;
    const textOf = (node) => (node.nodeType === 3 ? node.nodeValue : (node.children ?? []).map(textOf).join(' '))
        .replace(/\s+/g, ' ').trim();
    const find = (node, test, found = []) => {
        if (test(node))
            found.push(node);
        for (const child of [...(node.children ?? []), ...(node.shadowRoots ?? [])])
            find(child, test, found);
        if (node.contentDocument && inFrame)
            find(node.contentDocument, test, found);
        return found;
    };
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const read = async () => {
        let { root } = await cdp.send('DOM.getDocument', { depth: -1, pierce: true });
        if (inFrame) {
            [root] = find(root, (node) => node.nodeName === '#document' && node.documentURL === frame.url());
            assert.ok(root, `no frame at ${frame.url()}`);
        }
        const [host] = find(root, (node) => node.localName === 'rovudova-fill');
        const shadow = host?.shadowRoots[0];
        const classOf = (node) => {
            const attributes = node.attributes ?? [];
            const at = attributes.indexOf('class');
            return at >= 0 ? attributes[at + 1] : '';
        };
        const [panel] = shadow ? find(shadow, (node) => classOf(node) === 'panel') : [];
        // Shown means drawn: a list without a box is not on the screen, whatever it holds.
        const drawn = panel && await cdp.send('DOM.getBoxModel', { nodeId: panel.nodeId }).then(() => true, () => false);
        if (!drawn)
            return { shown: false, notes: [], items: [] };
        const { computedStyle } = await cdp.send('CSS.getComputedStyleForNode', { nodeId: panel.nodeId });
        return {
            shown: true,
            mode: shadow.shadowRootType,
            // Only what the extension's style sheet sets: the page's policy did not block it.
            position: computedStyle.find((entry) => entry.name === 'position')?.value,
            notes: find(shadow, (node) => classOf(node) === 'note').map((node) => textOf(node).trim()),
            items: find(shadow, (node) => node.localName === 'button').map((node) => ({ nodeId: node.nodeId, text: textOf(node).trim() })),
        };
    };
    return {
        read,
        // Waits until the list satisfies `condition` and returns it.
        until: (condition, what, timeout) => until(async () => {
            const list = await read();
            return condition(list) && list;
        }, timeout, what),
        // A click of the user's on an item, at its place on the screen.
        async click(item) {
            const { model } = await cdp.send('DOM.getBoxModel', { nodeId: item.nodeId });
            const [x1, y1, , , x3, y3] = model.content;
            await page.mouse.click((x1 + x3) / 2, (y1 + y3) / 2);
        },
        detach: () => cdp.detach(),
    };
}

// Pairs, opens the login page of login.example.com and shows the list beside its password field.
export async function loginList(host, browser, pages) {
    await (await pair(browser, host)).close();
    const page = await browser.context.newPage();
    await page.goto(pages.url('login.example.com', '/login'));
    await page.click('#password');
    const list = await extensionList(page);
    const shown = await list.until((state) => state.items.length > 0, 'the list of the site\'s passwords');
    return { page, list, shown };
}

// Every request the bridge read came through the relay from the extension: its origin as the
// browser named it, POST only.
export function assertBridgeLog(host, browser) {
    const requests = host.requests();
    assert.ok(requests.length > 0, 'the bridge read no request');
    for (const line of requests)
        assert.match(line, new RegExp(`^request: POST /(pair|status|lookup|fill|save) ${browser.origin}$`));
}

// Neither the extension's storage nor any console message holds one of `values`.
export async function assertNothingKept(browser, values) {
    const stored = JSON.stringify(await browser.storage());
    const logged = browser.console.join('\n');
    for (const value of values) {
        assert.ok(!stored.includes(value), 'the extension stored a password');
        assert.ok(!logged.includes(value), 'a console message holds a password');
    }
    assert.deepEqual(Object.keys(await browser.storage()).filter((key) => key !== 'token' && key !== 'pairAgain'), []);
}
