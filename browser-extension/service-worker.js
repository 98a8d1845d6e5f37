// The one part of the extension that talks to Rovudova: every request goes from here to the
// application, with the token the user allowed. The browser carries it: it starts Rovudova's
// relay program (native messaging, through the host manifest the application installed), which
// hands the message to the application over a socket only the user's own programs reach, and
// names this extension as the origin. Nothing goes over the network, so no other program,
// whatever port it holds, gets a token, a login or a password, or decides what is filled.
//
// Pages never choose what they get. A content script only says what it wants for its own
// frame ("lookup", "fill", "save"); the origin sent to the bridge (scheme, host and port) is
// taken from the frame's URL as the browser reports it with the message, so a page cannot ask
// for another site's items, nor a plain-http page or another port for an https site's.
// The popup's commands ("status", "pair", "disconnect") are taken only from the extension's
// own pages. Passwords pass through here in memory on their way between the bridge and the
// page; only the token is stored, and nothing is logged.

const hostName = 'com.zureriziv.rovudova';

// How long a request may take before the application counts as not answering. Pairing waits
// for the user's answer (the application gives up after 90 s) and filling for the user's
// password, so those two wait longer.
const shortWait = 10_000;
const pairWait = 120_000;
const fillWait = 300_000;

// What a request came to, for the popup and the content script alike:
//   {state: 'ok', body}   the bridge answered 200 with `body`
//   {state: 'unpaired'}   no token, or the application no longer knows it (401)
//   {state: 'locked'}     the application is locked (423)
//   {state: 'denied'}     the user said no (403)
//   {state: 'busy'}       another pairing waits for the user (409)
//   {state: 'slowDown'}   pairing was asked for too soon after the last time (429)
//   {state: 'notFound'}   the item is not there for this site (404)
//   {state: 'notRunning'} the relay found no application: it is not running, or does not answer
//   {state: 'noHost'}     the browser cannot start the relay (no host manifest: the application
//                         is not installed, or its browser extension is switched off)
//   {state: 'notRovudova'} what listens in the application's place is not the user's Rovudova
//   {state: 'failed'}     any other answer

async function storedToken() {
    const { token } = await chrome.storage.local.get('token');
    return typeof token === 'string' && token !== '' ? token : null;
}

// Forgets the token, and remembers that the application had stopped knowing it (so the popup
// can say why it asks to pair again) unless the user disconnected on purpose.
async function forgetToken(rejected) {
    await chrome.storage.local.remove('token');
    if (rejected)
        await chrome.storage.local.set({ pairAgain: true });
    else
        await chrome.storage.local.remove('pairAgain');
}

// A long wait keeps the worker alive: an extension call resets its idle timer, and a worker
// stopped mid-request would drop the answer the user just gave.
async function keptAlive(work) {
    const timer = setInterval(() => chrome.runtime.getPlatformInfo(), 20_000);
    try {
        return await work();
    } finally {
        clearInterval(timer);
    }
}

const statusStates = new Map([
    [401, 'unpaired'],
    [403, 'denied'],
    [404, 'notFound'],
    [409, 'busy'],
    [423, 'locked'],
    [429, 'slowDown'],
]);

// What the relay's failures mean: it could not reach the application, or what it reached
// was not ours.
const relayFailures = new Map([
    ['not running', 'notRunning'],
    ['no answer', 'notRunning'],
    ['not rovudova', 'notRovudova'],
]);

async function post(path, body, timeout) {
    let timer;
    const timedOut = new Promise((resolve) => {
        timer = setTimeout(() => resolve({ status: 0, error: 'no answer' }), timeout);
    });
    let reply;
    try {
        reply = await Promise.race([chrome.runtime.sendNativeMessage(hostName, { ...body, path }), timedOut]);
    } catch {
        return { state: 'noHost' };
    } finally {
        clearTimeout(timer);
    }
    if (typeof reply !== 'object' || reply === null || typeof reply.status !== 'number')
        return { state: 'failed' };
    if (reply.status === 0)
        return { state: relayFailures.get(reply.error) ?? 'failed' };
    if (reply.status === 200) {
        return typeof reply.body === 'object' && reply.body !== null
            ? { state: 'ok', body: reply.body }
            : { state: 'failed' };
    }
    return { state: statusStates.get(reply.status) ?? 'failed' };
}

// A request behind the token. A 401 means the application no longer knows this extension:
// the token is forgotten and the user is asked to pair again.
async function authorized(path, body, timeout) {
    const token = await storedToken();
    if (!token)
        return { state: 'unpaired' };
    const result = await post(path, { ...body, token }, timeout);
    if (result.state === 'unpaired')
        await forgetToken(true);
    return result;
}

// The browser's own name for the pairing card ("Chromium", "Google Chrome", …).
function browserName() {
    const brands = navigator.userAgentData?.brands ?? [];
    const named = brands.map((entry) => entry.brand).filter((brand) => !/not.?a.?brand/i.test(brand));
    return named.find((brand) => brand !== 'Chromium') ?? named[0] ?? 'Chromium';
}

// One pairing at a time: a second press of "Connect" while the first waits joins it.
let pairing = null;

async function pair() {
    if (!pairing) {
        pairing = keptAlive(async () => {
            const result = await post('/pair', { browser: browserName() }, pairWait);
            if (result.state === 'ok') {
                const token = result.body?.token;
                if (typeof token !== 'string' || token === '')
                    return { state: 'failed' };
                await chrome.storage.local.set({ token });
                await chrome.storage.local.remove('pairAgain');
            }
            return result;
        }).finally(() => {
            pairing = null;
        });
    }
    const result = await pairing;
    return result.state === 'ok' ? status() : result;
}

async function status() {
    if (pairing)
        return { state: 'pairing' };
    const token = await storedToken();
    if (!token) {
        const { pairAgain } = await chrome.storage.local.get('pairAgain');
        return { state: 'unpaired', again: pairAgain === true };
    }
    const result = await authorized('/status', {}, shortWait);
    if (result.state === 'ok')
        return { state: 'paired', count: Number(result.body?.count) || 0, hasToken: true };
    if (result.state === 'unpaired')
        return { state: 'unpaired', again: true };
    return { ...result, hasToken: true };
}

// The origin of the frame that sent a content script's message (scheme, host and a port that
// is not the scheme's own), or null for anything that is not an ordinary web page.
function senderOrigin(sender) {
    if (sender.id !== chrome.runtime.id || !sender.tab || typeof sender.url !== 'string')
        return null;
    let url;
    try {
        url = new URL(sender.url);
    } catch {
        return null;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:')
        return null;
    return url.hostname ? url.origin : null;
}

function fromExtensionPage(sender) {
    return sender.id === chrome.runtime.id && typeof sender.url === 'string'
        && sender.url.startsWith(chrome.runtime.getURL(''));
}

function text(value) {
    return typeof value === 'string' ? value : '';
}

async function lookup(origin) {
    const result = await authorized('/lookup', { origin }, shortWait);
    if (result.state !== 'ok')
        return result;
    const items = Array.isArray(result.body?.items) ? result.body.items : [];
    return {
        state: 'ok',
        items: items.map((item) => ({ id: text(item.id), name: text(item.name), account: text(item.account) }))
            .filter((item) => item.id !== ''),
    };
}

async function fill(origin, id) {
    if (typeof id !== 'string' || id === '')
        return { state: 'notFound' };
    const result = await keptAlive(() => authorized('/fill', { origin, id }, fillWait));
    if (result.state !== 'ok')
        return result;
    return { state: 'ok', account: text(result.body?.account), password: text(result.body?.password) };
}

async function save(origin, message) {
    const password = text(message.password);
    if (password === '')
        return { state: 'failed' };
    const result = await authorized('/save', {
        origin,
        account: text(message.account),
        password,
        generated: message.generated === true,
    }, shortWait);
    if (result.state !== 'ok')
        return result;
    return { state: 'ok', result: text(result.body?.result) };
}

// At most one offer to save a submitted form per tab in this time: a page that submits again
// and again gets one card, not a flood of them. A generated password is saved from the user's
// own click in the list, and is not held back.
const offerInterval = 5000;
const lastOffer = new Map();

function offerAllowed(tab) {
    const now = performance.now();
    for (const [other, at] of lastOffer) {
        if (now - at >= offerInterval)
            lastOffer.delete(other);
    }
    if (lastOffer.has(tab))
        return false;
    lastOffer.set(tab, now);
    return true;
}

async function answer(message, sender) {
    if (typeof message !== 'object' || message === null)
        return { state: 'failed' };
    if (fromExtensionPage(sender)) {
        switch (message.type) {
        case 'status':
            return status();
        case 'pair':
            return pair();
        case 'disconnect':
            await forgetToken(false);
            return status();
        }
        return { state: 'failed' };
    }
    const origin = senderOrigin(sender);
    if (!origin)
        return { state: 'failed' };
    switch (message.type) {
    case 'lookup':
        return lookup(origin);
    case 'fill':
        return fill(origin, message.id);
    case 'save':
        // Decided before anything is awaited: the messages of a burst are counted in order.
        if (message.generated !== true && !offerAllowed(sender.tab.id))
            return { state: 'slowDown' };
        return save(origin, message);
    }
    return { state: 'failed' };
}

chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
    answer(message, sender).then(sendResponse, () => sendResponse({ state: 'failed' }));
    return true;
});
