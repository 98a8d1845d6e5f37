// Saving from the browser: a submitted login form is offered to the application ("prompted",
// the save card), and once the card is accepted the next list holds it; a generated password
// on a sign-up form is saved at once ("saved").

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, assertNothingKept, extensionList, launchBrowser, pair, seededValues, skipReason, startHost,
    startPageServer, text,
} from './harness.mjs';

test('a submitted form is offered, and once accepted it is in the next list', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'allow', '--cards', 'accept'] });
    const pages = await startPageServer();
    const browser = await launchBrowser();
    try {
        await (await pair(browser, host)).close();
        const page = await browser.context.newPage();
        await page.goto(pages.url('login.example.com', '/login'));
        await page.fill('#username', 'binh');
        await page.fill('#password', 'binh-typed-password-6');
        await page.click('#submit');
        await page.waitForURL('**/done');
        await host.waitFor('card: savePassword');
        await host.waitFor('toast: Đã lưu mật khẩu login.example.com');
        assert.ok(host.requests().some((line) => line.startsWith('request: POST /save ')));

        await page.goto(pages.url('login.example.com', '/login'));
        await page.click('#password');
        const list = await (await extensionList(page)).until((state) => state.items.length === 3, 'the list with the saved password');
        assert.deepEqual(list.items.map((item) => item.text).sort(), ['Example SSO ana.sso', 'Example ana', 'login.example.com binh']);

        assertBridgeLog(host, browser);
        await assertNothingKept(browser, [...seededValues, 'binh-typed-password-6']);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});

test('a generated password fills the new-password fields and is saved at once', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser();
    try {
        await (await pair(browser, host)).close();
        const page = await browser.context.newPage();
        await page.goto(pages.url('shop.test', '/signup'));
        await page.fill('#username', 'chi@shop.test');
        await page.click('#password');
        const list = await extensionList(page);
        const offer = await list.until((state) => state.items.length === 1, 'the generated password\'s offer');
        assert.ok(offer.items[0].text.startsWith(text('generateOffer')));
        const generated = offer.items[0].text.slice(text('generateOffer').length).trim();
        assert.equal(generated.length, 20);

        await list.click(offer.items[0]);
        const said = await list.until((state) => state.notes.includes(text('generateSaved')), 'the saved note');
        assert.deepEqual(said.items, []);
        assert.equal(await page.inputValue('#password'), generated);
        assert.equal(await page.inputValue('#confirm'), generated);
        await host.waitFor('card: passwordSaved');
        assert.ok(!host.lines.includes('card: savePassword'));

        // Submitting the form afterwards offers nothing more.
        const saves = () => host.requests().filter((line) => line.startsWith('request: POST /save ')).length;
        assert.equal(saves(), 1);
        await page.click('#submit');
        await page.waitForURL('**/done');
        await page.goto(pages.url('shop.test', '/login'));
        await page.click('#password');
        const next = await (await extensionList(page)).until((state) => state.items.length === 1, 'the list with the generated password');
        assert.deepEqual(next.items.map((item) => item.text), ['shop.test chi@shop.test']);
        assert.equal(saves(), 1);

        assertBridgeLog(host, browser);
        await assertNothingKept(browser, [...seededValues, generated]);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});
