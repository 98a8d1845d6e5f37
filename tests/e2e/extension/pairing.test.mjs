// Pairing through the popup: allowed, refused, and a token the application no longer knows.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, launchBrowser, openPopup, pair, seed, skipReason, startHost, text, textIn,
} from './harness.mjs';

test('an allowed pairing shows the vault\'s count; disconnecting forgets the token', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'allow'] });
    const browser = await launchBrowser();
    try {
        const popup = await openPopup(browser);
        const unpaired = await popup.state('unpaired');
        assert.equal(unpaired.line, text('stateUnpaired'));
        assert.equal(unpaired.detail, text('stateUnpairedHelp'));
        assert.ok(unpaired.connect && !unpaired.disconnect);
        await popup.connect();
        await host.waitFor('card: pairing');
        const paired = await popup.state('paired');
        assert.equal(paired.line, text('statePaired'));
        assert.equal(paired.detail, text('statePairedCount', seed.length));
        assert.ok(!paired.connect && paired.disconnect);
        assert.ok(host.lines.some((line) => /^toast: Đã kết nối .+$/.test(line)));
        assert.equal(typeof (await browser.storage()).token, 'string');

        // A popup opened later asks the application again.
        await popup.close();
        const again = await openPopup(browser);
        assert.equal((await again.state('paired')).detail, text('statePairedCount', seed.length));

        await again.disconnect();
        const forgotten = await again.state('unpaired');
        assert.equal(forgotten.detail, text('stateUnpairedHelp'));
        assert.deepEqual(await browser.storage(), {});
        assertBridgeLog(host, browser);
    } finally {
        await browser.close();
        await host.stop();
    }
});

test('a refused pairing says so and keeps no token', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'deny'] });
    const browser = await launchBrowser();
    try {
        const popup = await openPopup(browser);
        await popup.state('unpaired');
        await popup.connect();
        const denied = await popup.state('denied');
        assert.equal(denied.line, text('stateDenied'));
        assert.ok(denied.connect && !denied.disconnect);
        assert.deepEqual(await browser.storage(), {});

        // Asking again at once is too soon.
        await popup.connect();
        const tooSoon = await popup.state('slowDown');
        assert.equal(tooSoon.line, text('stateSlowDown'));
        assert.ok(tooSoon.connect);
        assert.equal(host.requests().filter((line) => line.startsWith('request: POST /pair ')).length, 2);
        assertBridgeLog(host, browser);
    } finally {
        await browser.close();
        await host.stop();
    }
});

test('a browser that asks while another browser\'s pairing waits hears that Rovudova is busy', { skip: skipReason }, async () => {
    // Nobody answers the card: the first pairing waits.
    const host = await startHost();
    const first = await launchBrowser();
    const second = await launchBrowser();
    try {
        const waiting = await openPopup(first);
        await waiting.state('unpaired');
        await waiting.connect();
        await host.waitFor('card: pairing');
        assert.equal((await waiting.read()).state, 'pairing');

        // Past the ten seconds between two pairing requests.
        await new Promise((resolve) => setTimeout(resolve, 10500));
        const popup = await openPopup(second);
        await popup.state('unpaired');
        await popup.connect();
        const busy = await popup.state('busy');
        assert.equal(busy.line, text('stateBusy'));
        assert.ok(busy.connect);
        assert.equal((await waiting.read()).state, 'pairing');
    } finally {
        await first.close();
        await second.close();
        await host.stop();
    }
});

test('a host that lost its pairings gets the token refused: the popup asks to pair again', { skip: skipReason }, async () => {
    const first = await startHost({ options: ['--pair', 'allow'] });
    const browser = await launchBrowser();
    let second = null;
    try {
        await (await pair(browser, first)).close();
        await first.stop();
        // A new vault and settings: no pairing knows the token.
        second = await startHost({ options: ['--pair', 'allow'] });
        const popup = await openPopup(browser);
        const again = await popup.state('unpaired');
        assert.equal(again.detail, text('statePairAgain'));
        assert.ok(again.connect && !again.disconnect);
        assert.equal((await browser.storage()).token, undefined);
        assert.ok(second.requests().some((line) => line.startsWith('request: POST /status ')));

        // Pairing again works at once.
        await popup.connect();
        await second.waitFor('card: pairing');
        assert.equal((await popup.state('paired')).detail, text('statePairedCount', seed.length));
        assertBridgeLog(second, browser);
    } finally {
        await browser.close();
        await first.stop();
        await second?.stop();
    }
});

test('the popup speaks English in an English browser', { skip: skipReason }, async () => {
    const browser = await launchBrowser({ language: 'en' });
    try {
        const popup = await openPopup(browser);
        const unpaired = await popup.state('unpaired');
        assert.equal(unpaired.line, textIn('en', 'stateUnpaired'));
        assert.equal(unpaired.detail, textIn('en', 'stateUnpairedHelp'));
        assert.equal(await popup.page.textContent('#connect'), 'Connect');
        assert.equal(await popup.page.textContent('h1'), 'Rovudova');
    } finally {
        await browser.close();
    }
});
