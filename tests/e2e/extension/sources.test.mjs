// The extension's folder as the browser loads it: a Manifest V3 extension whose only reach
// beyond the page is Rovudova's native-messaging host (no address at all), that loads no code
// from anywhere else, logs nothing, and has every text it uses in Vietnamese and English.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { extensionDir } from './harness.mjs';

const read = (name) => readFileSync(join(extensionDir, name), 'utf8');
const manifest = JSON.parse(read('manifest.json'));
const scripts = readdirSync(extensionDir).filter((name) => name.endsWith('.js'));
const locale = (language) => JSON.parse(read(join('_locales', language, 'messages.json')));

test('the manifest asks for storage and native messaging only, under its fixed key', () => {
    assert.equal(manifest.manifest_version, 3);
    assert.deepEqual(manifest.permissions, ['nativeMessaging', 'storage']);
    assert.equal(manifest.host_permissions, undefined);
    assert.equal(manifest.optional_host_permissions, undefined);
    // The id comes from the key: the application's host manifest allows that id alone.
    assert.match(manifest.key, /^[A-Za-z0-9+/]+=*$/);
    assert.equal(manifest.externally_connectable, undefined);
    assert.equal(manifest.web_accessible_resources, undefined);
    assert.deepEqual(manifest.content_scripts.map((entry) => entry.matches), [['http://*/*', 'https://*/*']]);
    assert.match(manifest.content_security_policy.extension_pages, /(^|; )connect-src 'none'(;|$)/);
    assert.match(manifest.content_security_policy.extension_pages, /(^|; )script-src 'self'(;|$)/);
});

test('the scripts load nothing from outside, run no built code and log nothing', () => {
    for (const name of scripts) {
        const source = read(name);
        for (const [pattern, what] of [
            [/\bconsole\./, 'a console call'],
            [/\beval\s*\(|\bnew\s+Function\b|\bimportScripts\b|\bimport\s*\(/, 'code built or loaded at run time'],
            [/https?:\/\/|\bfetch\s*\(|\bWebSocket\b|\bXMLHttpRequest\b/, 'a network address or request'],
            [/\blocalStorage\b|\bsessionStorage\b|\bindexedDB\b|storage\.(sync|session)\b/, 'storage other than chrome.storage.local'],
            [/innerHTML|outerHTML|insertAdjacentHTML|document\.write/, 'markup built from text'],
        ])
            assert.doesNotMatch(source, pattern, `${name} holds ${what}`);
    }
    for (const page of ['popup.html'])
        assert.doesNotMatch(read(page), /<script(?![^>]*\bsrc="[\w-]+\.js")|https?:/, `${page} loads or holds a script of its own`);
});

test('every text is there in Vietnamese and in English, with the same placeholders', () => {
    const vi = locale('vi');
    const en = locale('en');
    assert.equal(manifest.default_locale, 'vi');
    assert.deepEqual(Object.keys(en).sort(), Object.keys(vi).sort());
    for (const key of Object.keys(vi)) {
        assert.deepEqual(Object.keys(en[key].placeholders ?? {}), Object.keys(vi[key].placeholders ?? {}), key);
        for (const name of Object.keys(vi[key].placeholders ?? {})) {
            assert.ok(vi[key].message.includes(`$${name.toUpperCase()}$`), `${key} (vi) does not use $${name}$`);
            assert.ok(en[key].message.includes(`$${name.toUpperCase()}$`), `${key} (en) does not use $${name}$`);
        }
    }
    // Every key the scripts and the popup ask for exists.
    const used = new Set();
    for (const source of [...scripts.map(read), read('popup.html'), read('manifest.json')])
        for (const match of source.matchAll(/(?:\btext\('|data-text="|__MSG_)([A-Za-z]+)/g))
            used.add(match[1]);
    for (const key of used)
        assert.ok(key in vi, `${key} is used but has no text`);
    assert.deepEqual(Object.keys(vi).filter((key) => !used.has(key) && !usedByMap(key)), []);
});

// Texts the scripts choose through a table ({ locked: 'listLocked', … }).
function usedByMap(key) {
    return scripts.some((name) => read(name).includes(`'${key}'`));
}
