// The list beside a login form and filling from it: the site's stored passwords (a parent
// domain's and a subdomain's, never an API key or another site's), a fill the user approves
// and one the user refuses.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, assertNothingKept, extensionList, launchBrowser, loginList, pair, seededValues, skipReason,
    startHost, startPageServer, text,
} from './harness.mjs';

test('the list holds the site\'s passwords, and an approved fill fills both fields', { skip: skipReason }, async () => {
    const host = await startHost({ approve: 'allow', options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
    try {
        const { page, list, shown } = await loginList(host, browser, pages);
        assert.equal(shown.mode, 'closed');
        assert.equal(shown.position, 'fixed');
        // Never the login of example.com's https pages nor of its port 8080 on this plain-http page.
        assert.deepEqual(shown.items.map((item) => item.text).sort(), ['Example SSO ana.sso', 'Example ana']);
        assert.ok(host.requests().some((line) => line.startsWith('request: POST /lookup ')));

        // The account field offers the same list.
        await page.click('#username');
        const beside = await list.until((state) => state.items.length === 2, 'the list beside the account');
        assert.deepEqual(beside.items.map((item) => item.text).sort(), ['Example SSO ana.sso', 'Example ana']);

        await list.click(beside.items.find((item) => item.text === 'Example ana'));
        await host.waitFor('request: POST /fill ' + browser.origin);
        await page.waitForFunction(() => document.getElementById('password').value !== '');
        assert.equal(await page.inputValue('#username'), 'ana');
        assert.equal(await page.inputValue('#password'), 'example-password-1');
        assert.equal((await list.read()).shown, false);

        // Another site's page lists only its own password; a site without any says so.
        const other = await browser.context.newPage();
        await other.goto(pages.url('www.other.test', '/login'));
        await other.click('#password');
        const otherList = await extensionList(other);
        assert.deepEqual((await otherList.until((state) => state.items.length > 0, 'other.test\'s list')).items.map((item) => item.text),
            ['Other site olga']);
        await other.goto(pages.url('nothing.test', '/login'));
        await other.click('#password');
        const empty = await (await extensionList(other)).until((state) => state.notes.length > 0 && state.notes[0] !== text('listLoading'),
            'the empty list');
        assert.deepEqual(empty.notes, [text('listEmpty')]);

        assertBridgeLog(host, browser);
        await assertNothingKept(browser, seededValues);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});

test('each frame gets the passwords of its own site, and a fill survives the focus leaving', { skip: skipReason }, async () => {
    const host = await startHost({ approve: 'allow', options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
    try {
        await (await pair(browser, host)).close();
        const page = await browser.context.newPage();
        await page.goto(pages.url('evil.test', '/framed?site=login.example.com'));
        await page.click('#password');
        const top = await (await extensionList(page)).until((state) => state.notes.length > 0 && state.notes[0] !== text('listLoading'),
            'the top page\'s list');
        assert.deepEqual(top.notes, [text('listEmpty')]);
        await page.keyboard.press('Escape');
        assert.equal((await (await extensionList(page)).read()).shown, false);

        const frame = page.frames().find((candidate) => candidate !== page.mainFrame());
        await frame.click('#password');
        const list = await extensionList(page, frame);
        const framed = await list.until((state) => state.items.length > 0, 'the framed login page\'s list');
        assert.deepEqual(framed.items.map((item) => item.text).sort(), ['Example SSO ana.sso', 'Example ana']);

        // The user confirms in the application's window, which takes the focus from the page.
        await frame.focus('#password');
        await frame.press('#password', 'ArrowDown');
        await frame.press('#password', 'Enter');
        await frame.evaluate(() => document.activeElement.blur());
        await frame.waitForFunction(() => document.getElementById('password').value !== '');
        assert.ok(['example-password-1', 'sso-password-2'].includes(await frame.inputValue('#password')));
        assert.equal(await page.inputValue('#password'), '');
        assertBridgeLog(host, browser);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});

test('a refused fill fills nothing and says so', { skip: skipReason }, async () => {
    const host = await startHost({ approve: 'deny', options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
    try {
        const { page, list, shown } = await loginList(host, browser, pages);
        await list.click(shown.items[0]);
        const refused = await list.until((state) => state.notes.includes(text('listDenied')), 'the refusal');
        assert.deepEqual(refused.items, []);
        assert.equal(await page.inputValue('#username'), '');
        assert.equal(await page.inputValue('#password'), '');
        assertBridgeLog(host, browser);
        await assertNothingKept(browser, seededValues);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});
