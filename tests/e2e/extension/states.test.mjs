// What the popup and the list say when the application is locked and when it is not running.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, extensionList, launchBrowser, pair, popupShowing, skipReason, startHost, startPageServer, text,
} from './harness.mjs';

// The list beside login.example.com's password field once it stopped loading.
async function settledList(page) {
    await page.click('#password');
    return (await extensionList(page)).until((state) => state.notes.length > 0 && state.notes[0] !== text('listLoading'),
        'the list to settle');
}

test('locked, then stopped: the popup and the list say so', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
    try {
        await (await pair(browser, host)).close();
        const page = await browser.context.newPage();

        host.send('lock');
        const locked = await popupShowing(browser, 'locked');
        assert.equal(locked.line, text('stateLocked'));
        assert.equal(locked.detail, text('stateLockedHelp'));
        assert.ok(!locked.connect && locked.disconnect);
        await locked.popup.close();
        await page.goto(pages.url('login.example.com', '/login'));
        const lockedList = await settledList(page);
        assert.deepEqual(lockedList.notes, [text('listLocked')]);
        assert.deepEqual(lockedList.items, []);
        assert.equal(typeof (await browser.storage()).token, 'string');

        host.send('unlock');
        await (await popupShowing(browser, 'paired')).popup.close();
        assertBridgeLog(host, browser);

        await host.stop();
        const stopped = await popupShowing(browser, 'notRunning');
        assert.equal(stopped.line, text('stateNotRunning'));
        assert.equal(stopped.detail, text('stateNotRunningHelp'));
        assert.ok(stopped.disconnect);
        await page.goto(pages.url('login.example.com', '/login'));
        assert.deepEqual((await settledList(page)).notes, [text('listNotRunning')]);
        // Not running is no reason to forget the pairing.
        assert.equal(typeof (await browser.storage()).token, 'string');
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});
