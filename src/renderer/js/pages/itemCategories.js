// The categories dialog of the products page: the list with each category's product count, adding,
// renaming, and deleting a category no product uses.
// Defines: ItemCategories (the page's categories dialog part, page.categoriesDialog: the list,
//          its edit dialog and their writes), which keeps ItemsPage.categoryList.
// Uses:    ItemsPage (categoryList, rebuild), itemsErrorText (items.js), window.api, t, Utils,
//          Toast, Modal, PageActions (toolkit scripts).

'use strict';

class ItemCategories {
    constructor(page) {
        this.page = page;
    }

    // -----------------------------------------------------------------------------------------
    // Categories dialog

    async showCategoriesModal() {
        const esc = Utils.escapeHtml;
        let categories;
        let items;
        try {
            [categories, items] = await Promise.all([window.api.items.getCategories(), window.api.items.getAll()]);
        } catch (error) {
            Toast.error(t('items.errorLoadingCategories', { message: itemsErrorText(error) }));
            return;
        }
        ItemsPage.categoryList = Array.isArray(categories) ? categories : [];
        const counts = new Map();
        for (const item of Array.isArray(items) ? items : []) counts.set(item.category, (counts.get(item.category) || 0) + 1);
        const rows = ItemsPage.categoryList.map((category) => {
            const id = Number(category.id);
            const count = counts.get(category.name) || 0;
            const remove = count === 0
                ? `<button class="btn btn-sm btn-ghost" title="${esc(t('items.deleteCategoryTitle'))}" aria-label="${esc(t('items.deleteCategoryTitle'))}" data-category-action="delete" data-id="${id}">🗑️</button>`
                : `<span class="items-category-lock" title="${esc(t('items.hasItemsCannotDelete'))}">🔒</span>`;
            return `<div class="items-category-row" data-category-id="${id}">
                <span class="items-category-name">${esc(category.name)}</span>
                <span class="text-muted items-category-count">${esc(t('common.itemCount', { count }))}</span>
                <span class="items-category-actions">
                    <button class="btn btn-sm btn-ghost" title="${esc(t('items.editCategoryTitle'))}" aria-label="${esc(t('items.editCategoryTitle'))}" data-category-action="edit" data-id="${id}">✏️</button>${remove}
                </span>
            </div>`;
        }).join('');
        Modal.open('📁 ' + t('items.manageCategories'), `
            <div class="items-category-add">
                <label class="form-label" for="newCategoryName">${esc(t('items.addNewCategory'))}</label>
                <div class="items-barcode-row">
                    <input type="text" class="form-input" id="newCategoryName" placeholder="${esc(t('items.enterCategoryName'))}">
                    <button class="btn btn-primary" id="addCategoryBtn" data-category-action="add">➕ ${esc(t('common.add'))}</button>
                </div>
            </div>
            <h4 class="items-category-heading">${esc(t('items.existingCategories'))} (${ItemsPage.categoryList.length})</h4>
            <div class="items-category-list">${rows || `<div class="empty-state-text">${esc(t('items.noCategoriesYet'))}</div>`}</div>
            <div class="modal-footer"><button class="btn btn-secondary" data-modal-action="close">${esc(t('common.close'))}</button></div>`);
        this.bindCategoryActions();
        document.getElementById('newCategoryName').addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                this.addCategory();
            }
        });
    }

    // The list and the edit dialog share the dialog body and one table of actions.
    bindCategoryActions() {
        const idOf = (control) => Number(control.dataset.id);
        PageActions.bind(Modal.bodyEl, 'data-category-action', {
            add: () => this.addCategory(),
            edit: (control) => this.showEditCategoryModal(idOf(control)),
            delete: (control) => this.deleteCategory(idOf(control)),
            list: () => this.showCategoriesModal(),
            update: (control) => this.updateCategory(idOf(control)),
        });
    }

    async addCategory() {
        const input = document.getElementById('newCategoryName');
        if (!input) return;
        const button = document.getElementById('addCategoryBtn');
        // Held down while the category is written, so a second Enter cannot add it again.
        if (button.disabled) return;
        const name = input.value.trim();
        if (name === '') {
            Toast.warning(t('items.categoryNameRequired'));
            input.focus();
            return;
        }
        button.disabled = true;
        try {
            await window.api.categories.add(name);
            Toast.success(`Category "${name}" added!`);
            await this.showCategoriesModal();
            await ItemsPage.rebuild();
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
        } finally {
            button.disabled = false;
        }
    }

    showEditCategoryModal(id) {
        const esc = Utils.escapeHtml;
        const category = ItemsPage.categoryList.find((candidate) => Number(candidate.id) === Number(id));
        if (!category) return;
        Modal.open('✏️ ' + t('items.editCategory'), `
            <div class="form-group">
                <label class="form-label">${esc(t('items.categoryName'))}</label>
                <input type="text" class="form-input" id="editCategoryName" value="${esc(category.name)}">
            </div>
            <div class="modal-footer">
                <button class="btn btn-secondary" data-category-action="list">${esc(t('common.cancel'))}</button>
                <button class="btn btn-primary" data-category-action="update" data-id="${Number(id)}">💾 ${esc(t('items.saveChanges'))}</button>
            </div>`);
        const input = document.getElementById('editCategoryName');
        setTimeout(() => input.select(), 120);
        input.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                this.updateCategory(id);
            } else if (event.key === 'Escape') {
                // Back to the list rather than closing the dialog.
                event.stopPropagation();
                this.showCategoriesModal();
            }
        });
    }

    async updateCategory(id) {
        const input = document.getElementById('editCategoryName');
        const category = ItemsPage.categoryList.find((candidate) => Number(candidate.id) === Number(id));
        if (!input || !category) return;
        const name = input.value.trim();
        if (name === '') {
            Toast.warning(t('items.categoryNameRequired'));
            input.focus();
            return;
        }
        if (name === category.name) {
            await this.showCategoriesModal();
            return;
        }
        try {
            await window.api.categories.update(Number(id), name);
            Toast.success(t('items.categoryRenamedTo', { name }));
            await this.showCategoriesModal();
            await ItemsPage.rebuild();
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
        }
    }

    deleteCategory(id) {
        const category = ItemsPage.categoryList.find((candidate) => Number(candidate.id) === Number(id));
        if (!category) return;
        Modal.confirm(t('items.deleteCategory'), t('items.confirmDeleteCategoryNamed', { name: category.name }), async () => {
            try {
                await window.api.categories.delete(Number(id));
                Toast.success(`Category "${category.name}" deleted!`);
                await this.showCategoriesModal();
                await ItemsPage.rebuild();
            } catch (error) {
                Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
            }
        });
    }
}
