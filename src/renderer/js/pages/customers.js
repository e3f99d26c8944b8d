// The customers page: every customer with its orders and, when credit sales are on, its open
// credit; search, status filter, the add and edit form with its phone check, the status switch
// and the guarded delete. A customer with history is locked against editing and deleting.
// Defines: CustomersPage (its page object in CustomersPage.current), window.CustomersPage.
// Uses:    window.api, app (settings, currency), t, Utils, Toast, Modal, PinVerify, FormHelper,
//          SortableTable, PageActions (toolkit scripts), LedgerPages (ledgerPages.js).

'use strict';

const CUSTOMER_SEARCH_DELAY_MS = 300;

class CustomersPage {
    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.customers = [];
        this.filterStatus = 'all';
        this.searchQuery = '';
        this.sortableTable = null;
        this.loads = 0;
        CustomersPage.current = this;
    }

    async render() {
        const container = document.getElementById('pageContent');
        const load = ++this.loads;
        container.innerHTML = CustomersPage.skeletonMarkup();
        let customers;
        try {
            customers = await window.api.customers.getAllWithStats();
        } catch (error) {
            console.error('Error loading customers:', error);
            Toast.error(t('customers.errorLoadingCustomers', { message: LedgerPages.errorText(error) }));
            return;
        }
        // A later load, or another page, has taken over meanwhile.
        if (load !== this.loads || !LedgerPages.isShown(this)) return;
        this.customers = Array.isArray(customers) ? customers : [];
        this.drawPage(container);
    }

    static skeletonMarkup() {
        return '<div class="loading-skeleton">' +
            '<div class="toolbar"><div class="toolbar-left">' +
            '<div class="skeleton skeleton-cell customers-skeleton-field"></div>'.repeat(2) + '</div>' +
            '<div class="skeleton skeleton-cell customers-skeleton-button"></div></div>' +
            '<div class="skeleton-stats-grid">' + '<div class="skeleton skeleton-stat-card"></div>'.repeat(3) + '</div>' +
            '<div class="card">' + '<div class="skeleton skeleton-table-row"></div>'.repeat(6) + '</div></div>';
    }

    drawPage(container) {
        const esc = Utils.escapeHtml;
        const count = (status) => this.customers.filter((customer) => customer.status === status).length;
        const stat = (labelKey, value, kind, icon) => LedgerPages.statCard(kind, icon, t(labelKey), Utils.formatNumber(value));
        const option = (value, labelKey) =>
            `<option value="${value}"${this.filterStatus === value ? ' selected' : ''}>${esc(t(labelKey))}</option>`;
        container.innerHTML = `<div class="customers-page">
            <div class="toolbar">
                <div class="toolbar-left">
                    <div class="search-box">
                        <input type="text" class="form-input" id="customersSearch" autocomplete="off" aria-label="${esc(t('common.search'))}"
                            placeholder="${esc(t('customers.searchPlaceholder'))}" value="${esc(this.searchQuery)}">
                    </div>
                    <select class="form-select customers-status-filter" id="statusFilter" aria-label="${esc(t('common.status'))}">
                        ${option('all', 'items.allStatus')}${option('active', 'status.active')}${option('inactive', 'status.inactive')}
                    </select>
                </div>
                <div class="toolbar-right">
                    <button class="btn btn-primary" data-customers-action="add">➕ ${esc(t('customers.addNewCustomer'))}</button>
                </div>
            </div>
            <div class="stats-grid">
                ${stat('customers.totalCustomers', this.customers.length, 'primary', '👥')}
                ${stat('customers.activeCustomers', count('active'), 'success', '✅')}
                ${stat('customers.inactiveCustomers', count('inactive'), 'danger', '🚫')}
            </div>
            <div class="card">
                <div class="card-header"><h3 class="card-title" id="customersTableTitle"></h3></div>
                <div class="card-body customers-table-body" id="customersTableContainer"></div>
            </div>
        </div>`;
        const root = container.querySelector('.customers-page');
        this.tableTitle = root.querySelector('#customersTableTitle');
        this.tableContainer = root.querySelector('#customersTableContainer');
        const search = root.querySelector('#customersSearch');
        const status = root.querySelector('#statusFilter');
        const applySearch = Utils.debounce((text) => {
            this.searchQuery = text;
            this.renderTable();
        }, CUSTOMER_SEARCH_DELAY_MS);
        search.addEventListener('input', () => applySearch(search.value));
        status.addEventListener('change', () => {
            this.filterStatus = status.value;
            this.renderTable();
        });
        const idOf = (control) => Number(control.dataset.id);
        PageActions.bind(root, 'data-customers-action', {
            add: () => CustomersPage.showAddModal(),
            edit: (control) => CustomersPage.showEditModal(idOf(control)),
            'toggle-status': (control) => CustomersPage.toggleStatus(idOf(control)),
            delete: (control) => CustomersPage.deleteCustomer(idOf(control)),
        });
        this.renderTable();
    }

    filteredCustomers() {
        const query = this.searchQuery.toLowerCase();
        const contains = (value) => typeof value === 'string' && value.toLowerCase().includes(query);
        return this.customers.filter((customer) =>
            (this.filterStatus === 'all' || customer.status === this.filterStatus) &&
            (query === '' || contains(customer.name) || contains(customer.phone) || contains(customer.address)));
    }

    tableColumns(creditShown) {
        const esc = Utils.escapeHtml;
        const columns = [
            { key: 'id', label: esc(t('common.id')), type: 'number', sortable: true },
            { key: 'name', label: esc(t('common.name')), type: 'string', sortable: true },
            { key: 'phone', label: esc(t('common.phone')), type: 'string', sortable: true },
            { key: 'address', label: esc(t('common.address')), type: 'string', sortable: true },
            { key: 'order_count', label: esc(t('common.orders')), type: 'number', sortable: true },
        ];
        if (creditShown) columns.push({ key: 'credit_balance', label: esc(t('customers.creditBalance')), type: 'number', sortable: true });
        columns.push({ key: 'status', label: esc(t('common.status')), type: 'string', sortable: true });
        columns.push({ key: 'actions', label: esc(t('common.actions')), sortable: false });
        return columns;
    }

    // Redraws the table and its count from the loaded list; the sort chosen so far is kept.
    renderTable() {
        const creditShown = LedgerPages.creditEnabled();
        const rows = this.filteredCustomers();
        const previous = this.sortableTable;
        this.sortableTable = new SortableTable({
            columns: this.tableColumns(creditShown),
            tableId: 'customers-table',
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            renderRow: (customer) => this.rowMarkup(customer, creditShown),
            emptyIcon: '👥',
            emptyText: Utils.escapeHtml(t('customers.noCustomersFound')),
            emptyAction: `<button class="btn btn-primary" data-customers-action="add">${Utils.escapeHtml(t('customers.addFirstCustomerButton'))}</button>`,
            onSort: () => this.sortableTable.mount(this.tableContainer),
        });
        this.sortableTable.setData(rows);
        this.tableTitle.textContent = `👥 ${t('customers.customers')} (${rows.length})`;
        this.sortableTable.mount(this.tableContainer);
    }

    rowMarkup(customer, creditShown) {
        const esc = Utils.escapeHtml;
        const id = Number(customer.id);
        const orders = Utils.toFiniteNumber(customer.order_count);
        const balance = Utils.toFiniteNumber(customer.credit_balance);
        const owes = creditShown && LedgerPages.cents(balance) > 0;
        const locked = orders > 0 || owes;
        const muted = '<span class="text-muted">—</span>';
        const address = customer.address ? esc(customer.address) : muted;
        const ordersCell = orders > 0
            ? `<span class="badge badge-info">${esc(t(orders === 1 ? 'customers.orderCountOne' : 'customers.orderCountMany', { count: orders }))}</span>` : muted;
        const creditCell = creditShown
            ? `<td class="number">${owes ? `<span class="badge badge-danger">${esc(LedgerPages.money(balance))}</span>` : muted}</td>`
            : '';
        const active = customer.status === 'active';
        const lockText = esc(t(owes ? 'customers.cannotEditOrdersAndCredit' : 'customers.cannotEditOrders', { count: orders }));
        const edit = locked
            ? `<button class="btn btn-sm btn-ghost" disabled title="${lockText}" aria-label="${lockText}">🔒</button>`
            : `<button class="btn btn-sm btn-ghost" title="${esc(t('common.edit'))}" aria-label="${esc(t('common.edit'))}" data-customers-action="edit" data-id="${id}">✏️</button>`;
        const toggleText = esc(t(active ? 'common.disable' : 'common.enable'));
        const toggle = `<button class="btn btn-sm btn-ghost" title="${toggleText}" aria-label="${toggleText}" ` +
            `data-customers-action="toggle-status" data-id="${id}">${active ? '🚫' : '✅'}</button>`;
        const remove = locked
            ? `<button class="btn btn-sm btn-ghost" disabled title="${esc(t('customers.cannotDeleteHasTransactions'))}" aria-label="${esc(t('customers.cannotDeleteHasTransactions'))}">🔒</button>`
            : `<button class="btn btn-sm btn-ghost" title="${esc(t('common.delete'))}" aria-label="${esc(t('common.delete'))}" data-customers-action="delete" data-id="${id}">🗑️</button>`;
        return `<tr data-customer-id="${id}">
            <td>#${id}</td>
            <td><strong>${esc(customer.name)}</strong></td>
            <td class="customer-phone">📱 ${esc(customer.phone)}</td>
            <td>${address}</td>
            <td>${ordersCell}</td>
            ${creditCell}
            <td><span class="badge ${active ? 'badge-success' : 'badge-danger'}">${esc(t(active ? 'status.active' : 'status.inactive'))}</span></td>
            <td><div class="actions">${edit}${toggle}${remove}</div></td>
        </tr>`;
    }

    // Loads the list again on the page the shell shows; search, filter and sort stay.
    static reload() {
        const page = CustomersPage.current;
        return page && LedgerPages.isShown(page) ? page.render() : Promise.resolve();
    }

    // A customer that another terminal removed meanwhile: said so, and the list catches up.
    static missing() {
        Toast.error(t('customers.customerNotFound'));
        return CustomersPage.reload();
    }

    // -----------------------------------------------------------------------------------------
    // Phone check of the form

    static validatePhoneNumber(phone) {
        if (typeof phone !== 'string' || phone.trim() === '') return { valid: false, error: t('customers.phoneRequired') };
        const digits = phone.replace(/[-\s().+]/g, '');
        if (!/^[0-9]+$/.test(digits)) {
            return { valid: false, error: t('customers.phoneDigitsOnly') };
        }
        if (digits.length < 7) return { valid: false, error: t('customers.phoneTooShort') };
        if (digits.length > 15) return { valid: false, error: t('customers.phoneTooLong') };
        return { valid: true };
    }

    // -----------------------------------------------------------------------------------------
    // Add and edit form

    static showAddModal() {
        CustomersPage.showCustomerForm(null);
    }

    static async showEditModal(id) {
        const customer = await CustomersPage.currentCustomer(id, 'customers.errorLoadingCustomer');
        if (customer) CustomersPage.showCustomerForm(customer);
    }

    // The customer as stored now, or null once its absence or the failed read has been reported
    // (FAILUREKEY: the key of the failure's text, which names the {message}).
    static async currentCustomer(id, failureKey) {
        let customer;
        try {
            customer = await window.api.customers.getById(id);
        } catch (error) {
            Toast.error(t(failureKey, { message: LedgerPages.errorText(error) }));
            return null;
        }
        if (!customer) await CustomersPage.missing();
        return customer || null;
    }

    static showCustomerForm(customer) {
        const esc = Utils.escapeHtml;
        const editing = Boolean(customer);
        const value = (key) => (editing && customer[key] ? esc(customer[key]) : '');
        Modal.open(t(editing ? 'customers.editCustomer' : 'customers.addNewCustomer'), `
            <form id="customerForm" class="customers-form">
                <div class="form-group">
                    <label class="form-label required" for="customerNameInput">${esc(t('customers.customerName'))}</label>
                    <input type="text" class="form-input" name="name" id="customerNameInput" required
                        placeholder="${esc(t('customers.namePlaceholder'))}" value="${value('name')}">
                </div>
                <div class="form-group">
                    <label class="form-label required" for="customerPhoneInput">${esc(t('customers.phoneNumber'))}</label>
                    <input type="tel" class="form-input" name="phone" id="customerPhoneInput" required
                        pattern="[0-9\\-\\s+\\(\\)]{7,20}" placeholder="${esc(t('customers.phonePlaceholder'))}" value="${value('phone')}">
                    <div class="form-hint" id="phoneHint">${esc(t('customers.phoneHint'))}</div>
                    <div class="form-error" id="phoneError" hidden></div>
                </div>
                <div class="form-group">
                    <label class="form-label" for="customerAddressInput">${esc(t('customers.addressOptional'))}</label>
                    <textarea class="form-textarea" name="address" id="customerAddressInput" rows="2"
                        placeholder="${esc(t('customers.addressPlaceholder'))}">${value('address')}</textarea>
                </div>
                <div class="modal-footer">
                    <button type="button" class="btn btn-secondary" data-modal-action="close">${esc(t('common.cancel'))}</button>
                    <button type="submit" class="btn btn-primary" id="submitCustomerBtn">${esc(t(editing ? 'customers.updateCustomer' : 'customers.addCustomer'))}</button>
                </div>
            </form>`);
        const form = document.getElementById('customerForm');
        const phone = form.querySelector('#customerPhoneInput');
        phone.addEventListener('input', () => CustomersPage.showPhoneCheck(form));
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            CustomersPage.saveCustomer(form, editing ? customer.id : null);
        });
    }

    static showPhoneCheck(form) {
        const phone = form.querySelector('#customerPhoneInput');
        const hint = form.querySelector('#phoneHint');
        const errorLine = form.querySelector('#phoneError');
        const check = CustomersPage.validatePhoneNumber(phone.value);
        const failing = phone.value !== '' && !check.valid;
        errorLine.textContent = failing ? check.error : '';
        errorLine.hidden = !failing;
        hint.hidden = failing;
        phone.style.borderColor = failing ? 'var(--danger)' : '';
    }

    static async saveCustomer(form, id) {
        const data = FormHelper.getData(form);
        const values = { name: data.name, phone: data.phone, address: data.address };
        const check = CustomersPage.validatePhoneNumber(values.phone);
        if (!check.valid) {
            Toast.error(check.error);
            form.querySelector('#customerPhoneInput').focus();
            return;
        }
        let answer;
        try {
            const held = await LedgerPages.whileHeld(form.querySelector('#submitCustomerBtn'), async () => {
                answer = id === null
                    ? await window.api.customers.create(values)
                    : await window.api.customers.update(id, values);
            });
            if (!held) return;
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: LedgerPages.errorText(error) }));
            return;
        }
        Modal.close();
        // An edit of a customer removed meanwhile changes nothing and answers null.
        if (id !== null && answer === null) {
            await CustomersPage.missing();
            return;
        }
        Toast.success(t(id === null ? 'customers.customerAdded' : 'customers.customerUpdated'));
        await CustomersPage.reload();
    }

    // -----------------------------------------------------------------------------------------
    // Status and deletion

    static async toggleStatus(id) {
        const customer = await CustomersPage.currentCustomer(id, 'common.errorMessage');
        if (!customer) return;
        const action = customer.status === 'active' ? 'disable' : 'enable';
        const keys = action === 'disable'
            ? ['customers.disableCustomer', 'customers.confirmDisableNamed', 'customers.customerDisabled']
            : ['customers.enableCustomer', 'customers.confirmEnableNamed', 'customers.customerEnabled'];
        Modal.confirm(t(keys[0]), t(keys[1], { name: customer.name }),
            LedgerPages.once(async () => {
                const done = await LedgerPages.attempt(() => window.api.customers.toggleStatus(id));
                if (!done.ok) return;
                if (done.value === null) {
                    await CustomersPage.missing();
                    return;
                }
                Toast.success(t(keys[2]));
                await CustomersPage.reload();
            }));
    }

    static async deleteCustomer(id) {
        const customer = await CustomersPage.currentCustomer(id, 'common.errorMessage');
        if (!customer) return;
        if (LedgerPages.creditEnabled()) {
            const balance = await LedgerPages.attempt(() => window.api.credit.getCustomerBalance(id));
            if (!balance.ok) return;
            const owed = Utils.toFiniteNumber(balance.value && balance.value.total_credit);
            if (LedgerPages.cents(owed) > 0) {
                Toast.error(t('customers.outstandingCreditAmount', { amount: LedgerPages.money(owed) }));
                return;
            }
        }
        await PinVerify.confirmDelete(t('customers.deleteCustomer'),
            t('customers.confirmDeleteNamed', { name: customer.name }),
            LedgerPages.once(async () => {
                if (!(await LedgerPages.attempt(() => window.api.customers.delete(id))).ok) return;
                Toast.success(t('customers.customerDeleted'));
                await CustomersPage.reload();
            }));
    }
}

window.CustomersPage = CustomersPage;
