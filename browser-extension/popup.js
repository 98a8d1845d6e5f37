// The extension's popup: says whether the browser is connected to Rovudova and lets the user
// connect ("Kết nối", which the application's pairing card asks for) or disconnect. Every
// request goes through the service worker.

const text = (key, ...values) => chrome.i18n.getMessage(key, values.map(String));

const stateLine = document.getElementById('state');
const detail = document.getElementById('detail');
const connect = document.getElementById('connect');
const disconnect = document.getElementById('disconnect');

// What each answer of the service worker shows: the state line, the line under it, whether it
// is a problem, and which buttons apply.
function show(result) {
    const views = {
        paired: () => [text('statePaired'), text('statePairedCount', result.count), 'paired'],
        unpaired: () => result.again
            ? [text('stateUnpaired'), text('statePairAgain'), 'problem']
            : [text('stateUnpaired'), text('stateUnpairedHelp'), ''],
        pairing: () => [text('statePairing'), text('statePairingHelp'), ''],
        denied: () => [text('stateDenied'), text('stateDeniedHelp'), 'problem'],
        busy: () => [text('stateBusy'), '', 'problem'],
        slowDown: () => [text('stateSlowDown'), '', 'problem'],
        locked: () => [text('stateLocked'), text('stateLockedHelp'), 'problem'],
        notRunning: () => [text('stateNotRunning'), text('stateNotRunningHelp'), 'problem'],
        noHost: () => [text('stateNoHost'), text('stateNoHostHelp'), 'problem'],
        notRovudova: () => [text('stateNotRovudova'), text('stateNotRovudovaHelp'), 'problem'],
    };
    const [line, under, look] = (views[result.state] ?? (() => [text('stateFailed'), '', 'problem']))();
    stateLine.textContent = line;
    stateLine.className = look;
    stateLine.dataset.state = result.state;
    detail.textContent = under;
    connect.hidden = result.hasToken === true || result.state === 'pairing';
    connect.disabled = false;
    disconnect.hidden = result.hasToken !== true;
}

async function ask(type) {
    try {
        return await chrome.runtime.sendMessage({ type });
    } catch {
        return { state: 'failed' };
    }
}

for (const element of document.querySelectorAll('[data-text]'))
    element.textContent = text(element.dataset.text);
document.documentElement.lang = chrome.i18n.getUILanguage();

connect.addEventListener('click', async () => {
    connect.disabled = true;
    show({ state: 'pairing' });
    show(await ask('pair'));
});
disconnect.addEventListener('click', async () => {
    show(await ask('disconnect'));
});

show(await ask('status'));
