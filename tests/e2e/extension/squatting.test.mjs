// Another local account holds the port the extension once used (127.0.0.1:47811) and listens
// there: while the extension pairs, lists, fills and saves, that listener receives nothing at
// all, not even a connection. And a browser without Rovudova's host manifest says so in the
// popup instead of waiting for an answer.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { test } from 'node:test';

import {
    assertBridgeLog, extensionList, launchBrowser, pair, popupShowing, skipReason, startHost, startPageServer, text,
} from './harness.mjs';

// "nobody" of Debian: an account that is not ours.
const otherUser = 65534;

// A listener on 127.0.0.1:47811 run as `otherUser`; it reports each connection and byte count
// on a line of its own. `seen()` is everything it reported.
async function squatter() {
    const code = `
        const server = require('node:net').createServer((socket) => {
            let bytes = 0;
            process.stdout.write('connection\\n');
            socket.on('data', (chunk) => { bytes += chunk.length; });
            socket.on('close', () => process.stdout.write('bytes ' + bytes + '\\n'));
        });
        server.listen(47811, '127.0.0.1', () => process.stdout.write('listening\\n'));
        process.stdin.on('end', () => process.exit(0));
        process.stdin.resume();`;
    const child = spawn(process.execPath, ['-e', code], { uid: otherUser, gid: otherUser, stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = [];
    await new Promise((resolve, reject) => {
        createInterface({ input: child.stdout }).on('line', (line) => {
            lines.push(line);
            if (line === 'listening')
                resolve();
        });
        child.once('exit', (code) => reject(new Error(`the other account's listener ended with ${code}`)));
    });
    const ended = new Promise((resolve) => child.once('exit', resolve));
    return {
        seen: () => lines.filter((line) => line !== 'listening'),
        async stop() {
            child.stdin.end();
            await ended;
        },
    };
}

const asAnotherUser = process.getuid() === 0 ? false : 'running a listener as another account needs root';

test('a listener of another account on the old port hears nothing while the extension works',
    { skip: skipReason || asAnotherUser }, async () => {
        const listener = await squatter();
        const host = await startHost({ approve: 'allow', options: ['--pair', 'allow', '--cards', 'accept'] });
        const pages = await startPageServer();
        const browser = await launchBrowser({ pages });
        try {
            await (await pair(browser, host)).close();
            const page = await browser.context.newPage();
            await page.goto(pages.url('login.example.com', '/login'));
            await page.click('#password');
            const list = await extensionList(page);
            const shown = await list.until((state) => state.items.length > 0, 'the list of the site\'s passwords');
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
        } finally {
            await browser.close();
            await pages.stop();
            await host.stop();
            await listener.stop();
        }
    });

test('without the host manifest the popup says the browser cannot reach Rovudova', { skip: skipReason }, async () => {
    const browser = await launchBrowser({ manifest: false });
    try {
        await browser.worker().evaluate(() => chrome.storage.local.set({ token: 'a-token' }));
        const shown = await popupShowing(browser, 'noHost');
        assert.equal(shown.line, text('stateNoHost'));
        assert.equal(shown.detail, text('stateNoHostHelp'));
        await shown.popup.close();
        // Nothing was learned from it: the pairing stays.
        assert.equal((await browser.storage()).token, 'a-token');
    } finally {
        await browser.close();
    }
});
