// What a page cannot get out of the extension: a page script that sends the extension's own
// kinds of messages, focuses a login field, reaches for the list and clicks and presses keys on
// it by script gets no answer, no list (so not even how many logins there are), no item and no
// password, and nothing but the pairing reaches the application.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, assertNothingKept, extensionList, launchBrowser, pair, seededValues, skipReason, startHost,
    startPageServer,
} from './harness.mjs';

test('a page script\'s forged messages and clicks get nothing', { skip: skipReason }, async () => {
    const host = await startHost({ approve: 'allow', options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
    try {
        await (await pair(browser, host)).close();
        const page = await browser.context.newPage();
        // On a page of the site whose items it wants, and on another site's page.
        for (const site of ['login.example.com', 'evil.test']) {
            await page.goto(pages.url(site, `/forge?id=${browser.extensionId}`));
            await page.waitForFunction(() => document.title === 'forged', null, { timeout: 20000 });
            const seen = (await page.textContent('#out')).split('\n');
            assert.deepEqual(seen, ['runtime:undefined', 'password:'], site);
            assert.equal((await (await extensionList(page)).read()).shown, false, `a list was drawn on ${site}`);
        }
        assert.ok(!host.requests().some((line) => / \/(lookup|fill|save) /.test(line)), 'a page\'s script reached the application');
        assertBridgeLog(host, browser);
        await assertNothingKept(browser, seededValues);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});
