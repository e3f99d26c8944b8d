// Reads, fills, resets and checks entry forms.
// Defines: FormHelper.
// Uses:    Calculations (calculations.js).

'use strict';

const FormHelper = {
    firstControl(formEl, name) {
        return Array.from(formEl.elements).find((control) => control.name === name) || null;
    },

    isNumberField(control) {
        return Boolean(control) && (control.type === 'number' || control.getAttribute('data-type') === 'number');
    },

    // Number fields come back as numbers rounded to cents; an empty or unreadable one is 0.
    // Everything else is returned as typed, untrimmed.
    getData(formEl) {
        const data = {};
        for (const [name, value] of new FormData(formEl).entries()) {
            const control = this.firstControl(formEl, name);
            data[name] = this.isNumberField(control) ? Calculations.safeRound(parseFloat(value), 2) : value;
        }
        return data;
    },

    setData(formEl, data) {
        for (const [name, value] of Object.entries(data || {})) {
            const control = this.firstControl(formEl, name);
            if (!control) continue;
            if (control.type === 'checkbox') {
                control.checked = Boolean(value);
            } else {
                control.value = value === undefined || value === null ? '' : value;
            }
        }
    },

    reset(formEl) {
        formEl.reset();
    },

    // Marks every empty required field; the caller reports and moves the focus.
    validate(formEl) {
        let valid = true;
        formEl.querySelectorAll('[required]').forEach((field) => {
            const value = field.value === undefined || field.value === null ? '' : String(field.value);
            const empty = value.trim() === '';
            field.classList.toggle('error', empty);
            if (empty) valid = false;
        });
        return valid;
    },
};
