// Runs in every http and https frame. Next to a password field it offers the passwords that
// Rovudova keeps for this site, and fills the one chosen after the user confirmed it in the
// application; next to a new-password field it offers a strong generated password; a
// submitted form with a password is offered to Rovudova for saving.
//
// The page shares the DOM with us, so: the list lives in a closed shadow root the page cannot
// reach, only the user's own (trusted) clicks and keys open it and choose from it (a page can
// focus a field by script, and the list's size would tell it how many logins are kept for it),
// a form is offered for saving only when the user submitted it, and we never listen to the
// page's messages. What we send names no site: the service worker takes the origin from
// this frame's URL. Passwords stay in variables and fields, never in storage or a log.

(() => {
    const text = (key, ...values) => chrome.i18n.getMessage(key, values.map(String));

    // --- Fields ---------------------------------------------------------------------------

    const visible = (input) => !input.disabled && input.getClientRects().length > 0
        && getComputedStyle(input).visibility !== 'hidden';

    const autocompleteTokens = (input) => (input.getAttribute('autocomplete') ?? '').toLowerCase().split(/\s+/);

    // The password fields of the form (or of the page, for fields outside any form) that hold
    // `input`.
    function passwordFields(scope) {
        return [...scope.querySelectorAll('input[type="password"]')].filter(visible);
    }

    const scopeOf = (input) => input.form ?? input.ownerDocument;

    // Whether a password field asks for a new password: marked so, or one of the unmarked
    // fields after the first of a form with several (sign-up with confirmation, change of
    // password).
    function isNewPassword(input) {
        const tokens = autocompleteTokens(input);
        if (tokens.includes('new-password'))
            return true;
        if (tokens.includes('current-password'))
            return false;
        const fields = passwordFields(scopeOf(input))
            .filter((field) => !autocompleteTokens(field).includes('current-password'));
        if (fields.length === 2)
            return true;
        return fields.length > 2 && fields.indexOf(input) > 0;
    }

    const accountTypes = new Set(['text', 'email', 'tel', '']);

    // The account field that goes with a password field: one marked as user name or e-mail in
    // the same form, else the last text field before the password field.
    function accountFieldFor(password) {
        const candidates = [...scopeOf(password).querySelectorAll('input')]
            .filter((input) => accountTypes.has((input.getAttribute('type') ?? '').toLowerCase()) && visible(input));
        const marked = candidates.find((input) => {
            const tokens = autocompleteTokens(input);
            return tokens.includes('username') || tokens.includes('email');
        });
        if (marked)
            return marked;
        const before = candidates.filter((input) =>
            input.compareDocumentPosition(password) & Node.DOCUMENT_POSITION_FOLLOWING);
        return before.at(-1) ?? null;
    }

    // The login password field an account field belongs to.
    function loginFieldFor(account) {
        const fields = passwordFields(scopeOf(account)).filter((field) => !isNewPassword(field));
        return fields.find((field) => accountFieldFor(field) === account) ?? null;
    }

    // Sets a field's value the way typing would, so that the page's own scripts see it.
    function setValue(input, value) {
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        setter.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
    }

    // --- Generated passwords ----------------------------------------------------------------

    const groups = ['abcdefghijkmnopqrstuvwxyz', 'ABCDEFGHJKLMNPQRSTUVWXYZ', '23456789', '-_.!@#%+='];
    const alphabet = groups.join('');

    function randomIndex(limit) {
        // Rejection sampling keeps every character equally likely.
        const bound = Math.floor(0x100000000 / limit) * limit;
        const word = new Uint32Array(1);
        do
            crypto.getRandomValues(word);
        while (word[0] >= bound);
        return word[0] % limit;
    }

    function generatePassword(length = 20) {
        for (;;) {
            let password = '';
            for (let i = 0; i < length; ++i)
                password += alphabet[randomIndex(alphabet.length)];
            if (groups.every((group) => [...password].some((character) => group.includes(character))))
                return password;
        }
    }

    // --- The list beside a field --------------------------------------------------------------

    const style = `
        :host { all: initial; }
        :host([hidden]) { display: none; }
        .panel {
            position: fixed; z-index: 2147483647; box-sizing: border-box;
            min-width: 240px; max-width: 360px; padding: 6px;
            border-radius: 10px; background: #ffffff; color: #1f2937;
            box-shadow: 0 6px 24px rgba(0, 0, 0, 0.18), 0 0 0 1px rgba(0, 0, 0, 0.08);
            font: 13px/1.4 system-ui, sans-serif;
        }
        .title { padding: 4px 8px 6px; font-size: 11px; font-weight: 600; color: #6b7280; }
        .note { padding: 6px 8px; color: #374151; }
        button {
            display: block; width: 100%; box-sizing: border-box; padding: 7px 8px;
            border: 0; border-radius: 6px; background: transparent; color: inherit;
            font: inherit; text-align: left; cursor: pointer;
        }
        button:hover, button:focus-visible, button.active { background: #e8effd; outline: none; }
        .name { display: block; font-weight: 600; }
        .account, .password { display: block; color: #6b7280; }
        .password { font-family: ui-monospace, monospace; word-break: break-all; }
        @media (prefers-color-scheme: dark) {
            .panel { background: #1f2430; color: #e5e7eb; box-shadow: 0 6px 24px rgba(0, 0, 0, 0.5), 0 0 0 1px rgba(255, 255, 255, 0.1); }
            .title, .account, .password { color: #9ca3af; }
            .note { color: #d1d5db; }
            button:hover, button:focus-visible, button.active { background: #2d3a55; }
        }`;

    let host = null;
    let panel = null;
    // The field the list is shown for, and a number that makes answers to older lists moot.
    let anchor = null;
    let generation = 0;
    // The generated password the user took on this page, already offered to Rovudova.
    let savedGenerated = null;

    function ensurePanel() {
        if (host?.isConnected)
            return;
        host = document.createElement('rovudova-fill');
        const root = host.attachShadow({ mode: 'closed' });
        const sheet = new CSSStyleSheet();
        sheet.replaceSync(style);
        root.adoptedStyleSheets = [sheet];
        panel = document.createElement('div');
        panel.className = 'panel';
        panel.setAttribute('role', 'dialog');
        panel.setAttribute('aria-label', text('extensionName'));
        // Keeps the focus in the field while the user clicks in the list.
        panel.addEventListener('mousedown', (event) => event.preventDefault());
        root.append(panel);
        host.hidden = true;
        document.documentElement.append(host);
    }

    function place() {
        if (!anchor || !host || host.hidden)
            return;
        const box = anchor.getBoundingClientRect();
        panel.style.left = `${Math.max(4, Math.min(box.left, innerWidth - panel.offsetWidth - 4))}px`;
        const below = box.bottom + 4;
        const fitsBelow = below + panel.offsetHeight <= innerHeight - 4;
        panel.style.top = `${fitsBelow ? below : Math.max(4, box.top - panel.offsetHeight - 4)}px`;
    }

    function hide() {
        ++generation;
        anchor = null;
        if (host)
            host.hidden = true;
    }

    function show(field, children) {
        ensurePanel();
        anchor = field;
        const title = document.createElement('div');
        title.className = 'title';
        title.textContent = text('extensionName');
        panel.replaceChildren(title, ...children);
        host.hidden = false;
        place();
    }

    function note(message) {
        const line = document.createElement('div');
        line.className = 'note';
        line.textContent = message;
        return line;
    }

    // What each button of the list does; run on the user's own click or key, never a script's.
    const actions = new WeakMap();

    function choice(lines, action) {
        const button = document.createElement('button');
        button.type = 'button';
        for (const [className, value] of lines) {
            const span = document.createElement('span');
            span.className = className;
            span.textContent = value;
            button.append(span);
        }
        actions.set(button, action);
        button.addEventListener('click', (event) => {
            if (event.isTrusted)
                action();
        });
        return button;
    }

    const problems = {
        locked: 'listLocked',
        unpaired: 'listUnpaired',
        notRunning: 'listNotRunning',
        noHost: 'listNoHost',
        notRovudova: 'listNotRovudova',
        denied: 'listDenied',
        notFound: 'listNotFound',
    };
    const problem = (state) => note(text(problems[state] ?? 'listFailed'));

    async function ask(message) {
        try {
            return await chrome.runtime.sendMessage(message) ?? { state: 'failed' };
        } catch {
            return { state: 'failed' };
        }
    }

    async function offerLogins(password, field) {
        const mine = ++generation;
        show(field, [note(text('listLoading'))]);
        const result = await ask({ type: 'lookup' });
        if (mine !== generation)
            return;
        if (result.state !== 'ok')
            return show(field, [problem(result.state)]);
        if (result.items.length === 0)
            return show(field, [note(text('listEmpty'))]);
        show(field, result.items.map((item) => choice(
            [['name', item.name], ['account', item.account || text('listNoAccount')]],
            () => fillItem(password, item, field))));
    }

    // The user confirms a fill in the application's own window, which takes the focus from the
    // page and so hides the list: the answer still fills, unless another choice came after it.
    let fillGeneration = 0;

    async function fillItem(password, item, field) {
        const mine = ++fillGeneration;
        ++generation;
        show(field, [note(text('listConfirm', item.name))]);
        const result = await ask({ type: 'fill', id: item.id });
        if (mine !== fillGeneration || !password.isConnected)
            return;
        if (result.state !== 'ok')
            return show(field, [problem(result.state)]);
        const account = accountFieldFor(password);
        if (account && result.account)
            setValue(account, result.account);
        setValue(password, result.password);
        hide();
    }

    function offerGenerated(field) {
        ++generation;
        const password = generatePassword();
        show(field, [choice([['name', text('generateOffer')], ['password', password]], () => useGenerated(field, password))]);
    }

    async function useGenerated(field, password) {
        for (const other of passwordFields(scopeOf(field)).filter(isNewPassword))
            setValue(other, password);
        const account = accountFieldFor(field);
        savedGenerated = password;
        const mine = ++generation;
        show(field, [note(text('generateSaving'))]);
        const result = await ask({ type: 'save', account: account?.value ?? '', password, generated: true });
        if (mine !== generation)
            return;
        if (result.state !== 'ok')
            return show(field, [problem(result.state)]);
        const said = { saved: 'generateSaved', prompted: 'savePrompted' }[result.result];
        if (!said)
            return hide();
        show(field, [note(text(said))]);
        setTimeout(() => mine === generation && hide(), 4000);
    }

    // --- Events -------------------------------------------------------------------------------

    function offerFor(target) {
        if (!(target instanceof HTMLInputElement) || !visible(target))
            return;
        if (target.type === 'password') {
            if (isNewPassword(target))
                offerGenerated(target);
            else
                offerLogins(target, target);
            return;
        }
        const password = loginFieldFor(target);
        if (password)
            offerLogins(password, target);
    }

    // The list opens on the user's click in a field, or the down arrow in it, as a browser's own
    // suggestions do; never on focus alone, which a page's script can move where it likes (the
    // focus events it causes are trusted all the same).
    document.addEventListener('click', (event) => {
        if (event.isTrusted && (event.target !== anchor || host.hidden))
            offerFor(event.target);
    }, true);
    document.addEventListener('focusout', (event) => {
        if (event.target === anchor)
            hide();
    }, true);
    document.addEventListener('keydown', (event) => {
        if (!event.isTrusted)
            return;
        if (!anchor || host.hidden) {
            if (event.key === 'ArrowDown' && event.target instanceof HTMLInputElement) {
                offerFor(event.target);
                if (anchor)
                    event.preventDefault();
            }
            return;
        }
        const buttons = [...panel.querySelectorAll('button')];
        const active = buttons.findIndex((button) => button.classList.contains('active'));
        if (event.key === 'Escape') {
            hide();
        } else if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && buttons.length > 0) {
            const next = event.key === 'ArrowDown' ? (active + 1) % buttons.length
                : (active <= 0 ? buttons.length : active) - 1;
            buttons.forEach((button, index) => button.classList.toggle('active', index === next));
        } else if (event.key === 'Enter' && active >= 0) {
            actions.get(buttons[active])();
        } else {
            return;
        }
        event.preventDefault();
        event.stopPropagation();
    }, true);
    addEventListener('scroll', place, true);
    addEventListener('resize', place);

    // The user's last click or Enter key, which is what submits a form. A script's
    // requestSubmit() fires a trusted submit event too: only one that follows the user's own
    // gesture in the form, within a moment, counts as the user's.
    const gestureWindow = 2000;
    let gesture = null;

    function noteGesture(event) {
        if (event.isTrusted)
            gesture = { target: event.target, at: performance.now() };
    }
    document.addEventListener('click', noteGesture, true);
    document.addEventListener('keydown', (event) => event.key === 'Enter' && noteGesture(event), true);

    function submittedByUser(form) {
        if (!gesture || performance.now() - gesture.at > gestureWindow)
            return false;
        const { target } = gesture;
        return form.contains(target) || target.form === form;
    }

    // A form the user submitted with a password: Rovudova offers to save it (or says it has
    // it). The service worker lets one offer through per tab every few seconds.
    document.addEventListener('submit', (event) => {
        const form = event.target;
        if (!event.isTrusted || !(form instanceof HTMLFormElement) || !submittedByUser(form))
            return;
        const fields = passwordFields(form).filter((field) => field.value !== '');
        if (fields.length === 0)
            return;
        const password = (fields.find(isNewPassword) ?? fields[0]);
        if (password.value === savedGenerated)
            return;
        const account = accountFieldFor(password);
        hide();
        ask({ type: 'save', account: account?.value ?? '', password: password.value, generated: false });
    }, true);
})();
