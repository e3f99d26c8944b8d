// The point-of-sale customer chooser: the chosen customer's card, or the search with its list
// (walk-in first), driven by the mouse or the arrow keys, Enter and Escape.
// Defines: SalesCustomerChooser (the page's customer part, page.customerChooser) and its page
//          actions.
// Uses:    the page's customers, sale and redrawSale; t, Utils.

'use strict';

class SalesCustomerChooser {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        selectCustomer: (page, element) => page.customerChooser.select(element.dataset.value),
        clearCustomer: (page) => page.customerChooser.clear(),
    };

    constructor(page) {
        this.page = page;
    }

    panelMarkup() {
        const esc = Utils.escapeHtml;
        const customer = this.page.sale.selectedCustomer;
        if (customer) {
            const initial = String(customer.name || '?').charAt(0).toUpperCase();
            return `<div class="selected-customer-card">
                <div class="selected-customer-avatar">${esc(initial)}</div>
                <div class="selected-customer-details">
                    <div class="selected-customer-name">${esc(customer.name)}</div>
                    <div class="selected-customer-phone">📱 ${esc(customer.phone)}</div>
                </div>
                <button type="button" class="btn-change-customer" data-sales-action="clearCustomer" title="${esc(t('sales.changeCustomer'))}">✕</button>
            </div>`;
        }
        return `<div class="customer-search-box">
                <div class="customer-search-input-wrapper">
                    <span class="customer-search-icon">🔍</span>
                    <input type="text" class="customer-search-input" id="customerSearch" autocomplete="off" aria-label="${esc(t('sales.customer'))}" placeholder="${esc(t('sales.searchCustomer'))}"
                        role="combobox" aria-autocomplete="list" aria-expanded="false" aria-controls="customerDropdown">
                </div>
                <div class="customer-dropdown" id="customerDropdown" role="listbox" hidden></div>
            </div>
            <div class="walk-in-hint"><span class="walk-in-badge">${esc(t('sales.walkInBadge'))}</span>${esc(t('sales.noCustomerSelected'))}</div>`;
    }

    showDropdown() {
        const input = document.getElementById('customerSearch');
        this.filter(input ? input.value : '');
    }

    hideDropdown() {
        const dropdown = document.getElementById('customerDropdown');
        if (dropdown) dropdown.hidden = true;
        this.showListState(false);
    }

    showListState(open, option = null) {
        const input = document.getElementById('customerSearch');
        if (!input) return;
        input.setAttribute('aria-expanded', String(open));
        if (option) input.setAttribute('aria-activedescendant', option.id);
        else input.removeAttribute('aria-activedescendant');
    }

    closeDropdownOutside(event) {
        const box = event.target && event.target.closest && event.target.closest('.customer-search-box');
        if (!box) this.hideDropdown();
    }

    filter(text) {
        const dropdown = document.getElementById('customerDropdown');
        if (!dropdown) return;
        const esc = Utils.escapeHtml;
        const wanted = String(text).trim().toLowerCase();
        const shown = this.page.customers.filter((customer) => wanted === '' ||
            String(customer.name || '').toLowerCase().includes(wanted) || String(customer.phone || '').toLowerCase().includes(wanted));
        const option = (index) => `role="option" id="customerOption${index}" aria-selected="false"`;
        dropdown.innerHTML = `<div class="customer-dropdown-item walk-in" ${option(0)} data-sales-action="clearCustomer">
                <div class="customer-dropdown-avatar walk-in">👤</div>
                <div class="customer-dropdown-info"><div class="customer-dropdown-name">${esc(t('sales.walkInCustomer'))}</div>
                <div class="customer-dropdown-hint">${esc(t('sales.continueWithoutCustomer'))}</div></div></div>` +
            shown.map((customer, index) => `<div class="customer-dropdown-item" ${option(index + 1)} data-sales-action="selectCustomer" data-value="${Number(customer.id)}">
                <div class="customer-dropdown-avatar">${esc(String(customer.name || '?').charAt(0).toUpperCase())}</div>
                <div class="customer-dropdown-info"><div class="customer-dropdown-name">${esc(customer.name)}</div>
                <div class="customer-dropdown-phone">${esc(customer.phone)}</div></div></div>`).join('');
        dropdown.hidden = false;
        this.showListState(true);
    }

    onSearchKey(event) {
        const dropdown = document.getElementById('customerDropdown');
        if (!dropdown) return false;
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            if (dropdown.hidden) this.showDropdown();
            this.moveHighlight(dropdown, event.key === 'ArrowDown' ? 1 : -1);
            return true;
        }
        if (dropdown.hidden) return false;
        const highlighted = dropdown.querySelector('[aria-selected="true"]');
        if (event.key === 'Escape' || (event.key === 'Enter' && highlighted)) {
            event.preventDefault();
            if (event.key === 'Escape') this.hideDropdown();
            else highlighted.click();
            return true;
        }
        return false;
    }

    moveHighlight(dropdown, step) {
        const options = Array.from(dropdown.querySelectorAll('[role="option"]'));
        const current = options.findIndex((option) => option.getAttribute('aria-selected') === 'true');
        const next = current < 0 ? (step > 0 ? 0 : options.length - 1) : (current + step + options.length) % options.length;
        options.forEach((option, index) => option.setAttribute('aria-selected', String(index === next)));
        options[next].scrollIntoView({ block: 'nearest' });
        this.showListState(true, options[next]);
    }

    focusSearch() {
        const input = document.getElementById('customerSearch');
        if (!input) return;
        input.focus();
        this.showDropdown();
    }

    select(id) {
        const customer = this.page.customers.find((candidate) => Number(candidate.id) === Number(id));
        if (!customer) return;
        this.page.sale.selectedCustomer = { ...customer };
        this.page.redrawSale();
    }

    clear() {
        this.page.sale.selectedCustomer = null;
        this.page.redrawSale();
    }
}
