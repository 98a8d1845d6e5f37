// What a page cannot get out of the extension: a page script that sends the extension's own
// kinds of messages, reaches for its list and clicks and presses keys on it by script gets no
// answer, no item and no password, and no fill reaches the application.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, assertNothingKept, launchBrowser, pair, seededValues, skipReason, startHost, startPageServer,
} from './harness.mjs';

test('a page script\'s forged messages and clicks get nothing', { skip: skipReason }, async () => {
    const host = await startHost({ approve: 'allow', options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser();
    try {
        await (await pair(browser, host)).close();
        const page = await browser.context.newPage();
        // On a page of the site whose items it wants, and on another site's page.
        for (const site of ['login.example.com', 'evil.test']) {
            await page.goto(pages.url(site, `/forge?id=${browser.extensionId}`));
            await page.waitForFunction(() => document.title === 'forged', null, { timeout: 20000 });
            const seen = (await page.textContent('#out')).split('\n');
            assert.deepEqual(seen, ['runtime:undefined', 'password:'], site);
        }
        assert.ok(!host.requests().some((line) => / \/(fill|save) /.test(line)), 'a forged message reached the application');
        assertBridgeLog(host, browser);
        await assertNothingKept(browser, seededValues);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});
