// Asks the signed-in user's PIN again before a sensitive action.
// Defines: PinVerify.
// Uses:    window.api (the command bridge), window.app (the page shell, optional), Utils,
//          toolkitText, Toast, Modal (toolkit scripts).

'use strict';

const PinVerify = {
    // Whether a PIN lock is on. When the backend cannot say (a terminal that lost its server),
    // the user is told why nothing happens and the guarded action does not run: null.
    async lockEnabled() {
        try {
            return Boolean(await window.api.pin.isEnabled());
        } catch (error) {
            Toast.error(error && error.message ? error.message : String(error));
            return null;
        }
    },

    dialogBody() {
        const dots = '<span class="pin-dot"></span>'.repeat(6);
        return '<div class="pin-verify-modal">' +
            `<p class="text-muted mb-2">${Utils.escapeHtml(toolkitText('lock.enterPinToContinue', 'Enter your PIN to continue'))}</p>` +
            `<input type="password" class="pin-input" id="verifyPinInput" maxlength="6" placeholder="••••••" autofocus>` +
            `<div class="pin-dots" id="verifyPinDots">${dots}</div>` +
            '<p class="pin-error" id="verifyPinError"></p>' +
            '<div class="modal-footer" style="padding: 16px 0 0 0; border-top: 1px solid var(--border-light);">' +
            `<button class="btn btn-secondary" data-modal-action="close">${Utils.escapeHtml(toolkitText('common.cancel', 'Cancel'))}</button>` +
            `<button class="btn btn-primary" id="verifyPinBtn">${Utils.escapeHtml(toolkitText('common.verify', 'Verify'))}</button>` +
            '</div></div>';
    },

    // Resolves once the dialog is shown (or, without a PIN lock, once onSuccess has run); it does
    // not wait for the PIN. Cancelling never calls onSuccess.
    async verify(title, onSuccess) {
        const enabled = await this.lockEnabled();
        if (enabled === null) return;
        if (!enabled) {
            if (typeof onSuccess === 'function') onSuccess();
            return;
        }
        Modal.open(title || toolkitText('lock.pinVerification', '🔐 PIN Verification'), this.dialogBody());
        const body = Modal.bodyEl;
        const input = body.querySelector('#verifyPinInput');
        const dots = body.querySelectorAll('#verifyPinDots .pin-dot');
        const errorLine = body.querySelector('#verifyPinError');
        const button = body.querySelector('#verifyPinBtn');
        const showDots = () => {
            dots.forEach((dot, index) => dot.classList.toggle('filled', index < input.value.length));
        };

        input.addEventListener('input', () => {
            showDots();
            errorLine.textContent = '';
        });
        input.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') button.click();
        });
        button.addEventListener('click', async () => {
            const pin = input.value;
            if (pin.length < 4) {
                errorLine.textContent = toolkitText('lock.pinError', 'PIN must be at least 4 digits');
                return;
            }
            button.disabled = true;
            button.textContent = toolkitText('common.verifying', 'Verifying...');
            const shell = window.app;
            const user = shell && typeof shell.getCurrentUser === 'function' ? shell.getCurrentUser() : null;
            const userId = user && user.id !== undefined ? user.id : null;
            let accepted = false;
            try {
                const result = await window.api.pin.verify(pin, userId);
                accepted = Boolean(result && result.success);
                if (!accepted) {
                    errorLine.textContent = (result && result.error) || toolkitText('lock.invalidPin', 'Invalid PIN');
                    input.value = '';
                    showDots();
                    input.focus();
                }
            } catch (error) {
                errorLine.textContent = toolkitText('lock.verifyError', 'Error verifying PIN');
            }
            if (accepted) {
                Modal.close();
                if (typeof onSuccess === 'function') onSuccess();
            }
            button.disabled = false;
            button.textContent = toolkitText('common.verify', 'Verify');
        });
    },

    // The deletion runs only from the confirmation's confirm button, after a correct PIN when a
    // PIN lock is on.
    async confirmDelete(title, message, onConfirm) {
        const enabled = await this.lockEnabled();
        if (enabled === null) return;
        const confirmation = () => Modal.confirm(title, message, onConfirm);
        if (enabled) {
            await this.verify(toolkitText('lock.verifyToDelete', '🔐 Verify PIN to Delete'), confirmation);
        } else {
            confirmation();
        }
    },
};
