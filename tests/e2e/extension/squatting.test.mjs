// Another local account listens where the extension could be made to talk: on the port the
// extension once used (127.0.0.1:47811), where it hears nothing at all, not even a connection,
// while the extension pairs, lists, fills and saves (and the browser's own record of its
// traffic shows no connection on this computer but to the page server, whoever holds the port); and in the application's own place (only
// root can put another account's socket there), where the relay closes each connection before
// a byte goes out and the popup and the list say the answer did not come from Rovudova. A
// browser without Rovudova's host manifest says so in the popup instead of waiting for an
// answer, and reaches the relay once the manifest is there, without a restart.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chownSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { test } from 'node:test';

import {
    assertBridgeLog, extensionList, launchBrowser, loginList, popupShowing, skipReason, socketPath, startHost,
    startPageServer, text, until,
} from './harness.mjs';

// "nobody" of Debian: an account that is not ours.
const otherUser = 65534;

// A listener run as `otherUser`, on 127.0.0.1:47811 or, with `place`, on a unix socket that
// `place` then leads to; it reports each connection and byte count on a line of its own.
// `seen()` is everything it reported. `taken` when another program holds the port already
// (an older Rovudova, say): then nothing listens for the test. The socket lies in a folder of
// the other account's in /tmp: the test's own temporary folder is closed to every other account.
async function squatter({ place = null } = {}) {
    const folder = place && mkdtempSync('/tmp/squatter-');
    if (folder)
        chownSync(folder, otherUser, otherUser);
    const code = `
        const server = require('node:net').createServer((socket) => {
            let bytes = 0;
            process.stdout.write('connection\\n');
            socket.on('data', (chunk) => { bytes += chunk.length; });
            socket.on('close', () => process.stdout.write('bytes ' + bytes + '\\n'));
        });
        const where = process.argv[1];
        const ready = () => process.stdout.write('listening\\n');
        server.on('error', (error) => {
            if (error.code !== 'EADDRINUSE' || where)
                throw error;
            process.stdout.write('taken\\n');
            process.exit(0);
        });
        if (where) server.listen(where, ready); else server.listen(47811, '127.0.0.1', ready);
        process.stdin.on('end', () => process.exit(0));
        process.stdin.resume();`;
    const child = spawn(process.execPath, ['-e', code, ...(folder ? [join(folder, 'socket')] : [])],
        { uid: otherUser, gid: otherUser, stdio: ['pipe', 'pipe', 'inherit'] });
    const ended = new Promise((resolve) => child.once('exit', resolve));
    const lines = [];
    await new Promise((resolve, reject) => {
        createInterface({ input: child.stdout }).on('line', (line) => {
            lines.push(line);
            if (line === 'listening' || line === 'taken')
                resolve();
        });
        child.once('exit', (code) => reject(new Error(`the other account's listener ended with ${code}`)));
    });
    if (folder) {
        mkdirSync(join(place, '..'), { recursive: true, mode: 0o700 });
        rmSync(place, { force: true });
        symlinkSync(join(folder, 'socket'), place);
    }
    return {
        taken: lines.includes('taken'),
        seen: () => lines.filter((line) => line !== 'listening' && line !== 'taken'),
        async stop() {
            child.stdin.end();
            await ended;
            if (folder) {
                rmSync(place, { force: true });
                rmSync(folder, { recursive: true, force: true });
            }
        },
    };
}

// The addresses on this computer that the browser's net log `file` saw it try to connect to.
function loopbackConnections(file) {
    const log = JSON.parse(readFileSync(file, 'utf8'));
    const attempt = log.constants.logEventTypes.TCP_CONNECT_ATTEMPT;
    const tried = log.events.filter((event) => event.type === attempt && event.params?.address)
        .map((event) => event.params.address)
        .filter((address) => /^(127\.|\[::1\]|localhost)/.test(address));
    return [...new Set(tried)];
}

const asAnotherUser = process.getuid() === 0 ? false : 'running a listener as another account needs root';

test('while the extension works, a listener of another account on the old port hears nothing: the browser opens no connection but to the pages',
    { skip: skipReason || asAnotherUser }, async (t) => {
        const listener = await squatter();
        if (listener.taken)
            t.diagnostic('another program holds 127.0.0.1:47811: only the browser\'s own record tells');
        const host = await startHost({ approve: 'allow', options: ['--pair', 'allow', '--cards', 'accept'] });
        const pages = await startPageServer();
        const netLog = join(tmpdir(), 'squatting.netlog.json');
        const browser = await launchBrowser({ pages, netLog });
        try {
            const { page, list, shown } = await loginList(host, browser, pages);
            await list.click(shown.items.find((item) => item.text === 'Example ana'));
            await page.waitForFunction(() => document.getElementById('password').value !== '');
            assert.equal(await page.inputValue('#password'), 'example-password-1');

            await page.fill('#username', 'binh');
            await page.fill('#password', 'binh-typed-password-6');
            await page.click('#submit');
            await page.waitForURL('**/done');
            await host.waitFor('toast: Đã lưu mật khẩu login.example.com');

            for (const route of ['pair', 'lookup', 'fill', 'save'])
                assert.ok(host.requests().some((line) => line.startsWith(`request: POST /${route} `)), route);
            assertBridgeLog(host, browser);
            assert.deepEqual(listener.seen(), []);

            // Whoever holds the old port: the browser did not even try it. The connections it
            // tried on this computer went to the page server alone, through which every page came.
            await browser.close();
            assert.deepEqual(loopbackConnections(netLog), [new URL(pages.proxy).host]);
        } finally {
            await browser.close();
            await pages.stop();
            await host.stop();
            await listener.stop();
        }
    });

test('another account\'s listener in the application\'s place gets no byte; the popup and the list say so',
    { skip: skipReason || asAnotherUser }, async () => {
        const listener = await squatter({ place: socketPath });
        const pages = await startPageServer();
        const browser = await launchBrowser({ pages });
        try {
            await browser.worker().evaluate(() => chrome.storage.local.set({ token: 'a-token' }));
            const shown = await popupShowing(browser, 'notRovudova');
            assert.equal(shown.line, text('stateNotRovudova'));
            assert.equal(shown.detail, text('stateNotRovudovaHelp'));
            await shown.popup.close();

            const page = await browser.context.newPage();
            await page.goto(pages.url('login.example.com', '/login'));
            await page.click('#password');
            const list = await (await extensionList(page)).until(
                (state) => state.notes.length > 0 && state.notes[0] !== text('listLoading'), 'the list to settle');
            assert.deepEqual(list.notes, [text('listNotRovudova')]);
            assert.deepEqual(list.items, []);
            assert.equal(await page.inputValue('#password'), '');
            // Nothing was learned from it: the pairing stays.
            assert.equal((await browser.storage()).token, 'a-token');

            // The relay connected (that is how it learns whose socket it is) and closed again
            // without writing: not the token, not the site.
            const closed = await until(() => {
                const seen = listener.seen();
                const connections = seen.filter((line) => line === 'connection').length;
                const ends = seen.filter((line) => line.startsWith('bytes '));
                return connections > 0 && ends.length === connections && ends;
            }, 15000, 'the other account\'s connections to close');
            assert.deepEqual([...new Set(closed)], ['bytes 0']);
        } finally {
            await browser.close();
            await pages.stop();
            await listener.stop();
        }
    });

test('without the host manifest the popup says the browser cannot reach Rovudova, and with it, without a restart, that Rovudova is not running',
    { skip: skipReason }, async () => {
        const browser = await launchBrowser({ manifest: false });
        try {
            await browser.worker().evaluate(() => chrome.storage.local.set({ token: 'a-token' }));
            const shown = await popupShowing(browser, 'noHost');
            assert.equal(shown.line, text('stateNoHost'));
            assert.equal(shown.detail, text('stateNoHostHelp'));
            await shown.popup.close();
            // Nothing was learned from it: the pairing stays.
            assert.equal((await browser.storage()).token, 'a-token');

            // The manifest the application writes as it starts reaches the running browser.
            browser.writeHostManifest();
            await (await popupShowing(browser, 'notRunning')).popup.close();
            assert.equal((await browser.storage()).token, 'a-token');
        } finally {
            await browser.close();
        }
    });
