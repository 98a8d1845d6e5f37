// Saving from the browser: a submitted login form is offered to the application ("prompted",
// the save card), and once the card is accepted the next list holds it; a generated password
// on a sign-up form is saved at once ("saved"); a form a script submits is offered only after
// the user's own click, and once however often the script submits.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    assertBridgeLog, assertNothingKept, extensionList, launchBrowser, pair, seededValues, skipReason, startHost,
    startPageServer, text, until,
} from './harness.mjs';

test('a submitted form is offered, and once accepted it is in the next list', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'allow', '--cards', 'accept'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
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
    const browser = await launchBrowser({ pages });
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

test('a form submitted by script is offered only after the user\'s click, and once', { skip: skipReason }, async () => {
    const host = await startHost({ options: ['--pair', 'allow'] });
    const pages = await startPageServer();
    const browser = await launchBrowser({ pages });
    try {
        await (await pair(browser, host)).close();
        const saves = () => host.requests().filter((line) => line.startsWith('request: POST /save ')).length;
        const lookups = () => host.requests().filter((line) => line.startsWith('request: POST /lookup ')).length;
        const page = await browser.context.newPage();
        await page.goto(pages.url('login.example.com', '/flood'));
        await page.waitForFunction(() => document.title === 'flooded');
        // The user's click in the field asks for the list after whatever the page's script
        // made the extension send: by then a save would have gone out.
        await page.click('#password');
        await (await extensionList(page)).until((state) => state.items.length > 0, 'the list');
        assert.equal(saves(), 0, 'a form submitted by script alone was offered');

        // One click of the user's, twenty submits of the script's: one offer.
        await page.click('#submit');
        await host.waitFor('card: savePassword');
        const before = lookups();
        await page.click('#password');
        await until(() => lookups() > before, 15000, 'the next lookup');
        assert.equal(saves(), 1);
        assertBridgeLog(host, browser);
        await assertNothingKept(browser, [...seededValues, 'flood-password-7']);
    } finally {
        await browser.close();
        await pages.stop();
        await host.stop();
    }
});
