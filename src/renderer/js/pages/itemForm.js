// The product form of the products page: the add, edit and duplicate dialog with its unit picker,
// barcode generator, picture and initial stock, and the save. Its scanner and QR fill are in
// itemFormScanner.js.
// Defines: ItemForm (the page's product form part, page.itemForm: the dialog's state, markup,
//          unit picker, picture and save); ITEM_FORM_BLANK, ITEM_IMAGE_MAX_BYTES.
// Uses:    the page's scanner part (installScanner, removeScanner; itemFormScanner.js);
//          ItemsPage (categoryList, rebuild), itemsErrorText (items.js), ItemCodes (itemCodes.js),
//          window.api, t, Utils, Toast, Modal, FormHelper, ITEM_UNITS, itemQuantityStep,
//          readItemQuantity, PageActions (toolkit scripts).

'use strict';

// The fields of the form for a new product.
const ITEM_FORM_BLANK = {
    name: '', category: '', barcode: '', image_path: '', cost_price: '', selling_price: '', unit_type: '',
    low_stock_threshold: 10, initial_stock: 0,
};

// A picture file above this size is refused before it is read.
const ITEM_IMAGE_MAX_BYTES = 2 * 1024 * 1024;

class ItemForm {
    constructor(page) {
        this.page = page;
        // Which product is edited (null for a new one) and the picture chosen in this dialog, as
        // a data URL.
        this.form = { editId: null, isNew: true, imageDataUrl: null };
        // The dialog's read of the fresh categories, settled once the list holds them: a scan
        // that names a category waits for it, so a category added a moment ago is found.
        this.categoriesRead = Promise.resolve();
    }

    findUnit(text) {
        const wanted = String(text).toLowerCase();
        return ITEM_UNITS.find((unit) => unit.value.toLowerCase() === wanted ||
            t('items.' + unit.labelKey).toLowerCase() === wanted) || null;
    }

    unitLabel(value) {
        const unit = ITEM_UNITS.find((candidate) => candidate.value === value);
        return unit ? t('items.' + unit.labelKey) : (value || '');
    }

    // -----------------------------------------------------------------------------------------
    // Product form dialog

    showAddModal() {
        return this.openItemForm(t('items.addNewItem'), null, true);
    }

    async showEditModal(id) {
        let item;
        try {
            item = await window.api.items.getById(id);
        } catch (error) {
            Toast.error(t('items.errorLoadingItem', { message: itemsErrorText(error) }));
            return;
        }
        if (!item) {
            Toast.error(t('items.errorLoadingItem', { message: t('items.productNotFound') }));
            return;
        }
        await this.openItemForm(t('items.editItem'), item, false);
    }

    async duplicateProduct(id) {
        try {
            const item = await window.api.items.getById(id);
            if (!item) {
                Toast.error(t('items.productNotFound'));
                return;
            }
            const copy = { ...item, id: null, name: `${t('items.copyOf')} ${item.name}`, barcode: '', image_path: '' };
            await this.openItemForm('📄 ' + t('items.duplicateProduct'), copy, true);
            Toast.info(t('items.productDuplicated'));
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
        }
    }

    formMarkup(item, isNew) {
        const esc = Utils.escapeHtml;
        const value = (key, fallback = '') => esc(item && item[key] !== undefined && item[key] !== null ? item[key] : fallback);
        const currency = esc(window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR');
        const categoryOptions = this.categoryOptions(item ? item.category : null);
        const initialStock = isNew ? `
            <div class="form-group">
                <label class="form-label" for="itemFormInitialStock">${esc(t('items.initialStock'))}</label>
                <input type="number" class="form-input" name="initial_stock" id="itemFormInitialStock" min="0" step="1" value="${ITEM_FORM_BLANK.initial_stock}">
                <div class="form-hint">${esc(t('items.initialStockHint'))}</div>
            </div>` : '';
        const quickAdd = isNew ? `
            <label class="items-quick-add"><input type="checkbox" id="quickAddMode">
                <span><strong>${esc(t('items.quickAddMode'))}</strong> <span class="text-muted">${esc(t('items.quickAddModeHint'))}</span></span>
            </label>` : '';
        const submitText = `${t(isNew ? 'common.add' : 'common.update')} ${t('items.product')}`;
        return `
        <form id="itemForm" class="items-form">
            <div class="items-scan-banner">📷 <strong>${esc(t('items.scanToFill'))}</strong> <span class="text-muted">${esc(t('items.scanHint'))}</span></div>
            <div class="items-form-layout">
                <div class="items-image-area">
                    <div class="items-image-preview" id="imagePreview" title="${esc(t('items.uploadImage'))}">📷</div>
                    <input type="file" id="imageInput" accept="image/*" hidden>
                    <button type="button" class="btn btn-sm btn-secondary" data-item-form-action="upload-image">📷 ${esc(t('items.uploadImage'))}</button>
                    <button type="button" class="btn btn-sm btn-ghost" id="removeImageBtn" data-item-form-action="remove-image" hidden>🗑️ ${esc(t('common.remove'))}</button>
                    <div class="form-hint">${esc(t('common.optional'))} · ${esc(t('items.imageHint'))}</div>
                </div>
                <div class="items-form-fields">
                    <div class="form-group">
                        <label class="form-label" for="itemFormName">${esc(t('items.itemName'))} *</label>
                        <input type="text" class="form-input" name="name" id="itemFormName" required placeholder="${esc(t('items.itemNamePlaceholder'))}" value="${value('name')}">
                    </div>
                    <div class="form-row">
                        <div class="form-group">
                            <label class="form-label" for="itemFormCategory">${esc(t('items.category'))} *</label>
                            <select class="form-select" name="category" id="itemFormCategory" required>
                                ${categoryOptions}
                            </select>
                        </div>
                        <div class="form-group">
                            <label class="form-label" for="barcodeInput">${esc(t('items.barcodeSkU'))}</label>
                            <div class="items-barcode-row">
                                <input type="text" class="form-input" name="barcode" id="barcodeInput" placeholder="${esc(t('items.scanOrEnterBarcode'))}" value="${value('barcode')}" autocomplete="off">
                                <button type="button" class="btn btn-secondary" title="${esc(t('items.generateBarcode'))}" aria-label="${esc(t('items.generateBarcode'))}" data-item-form-action="generate-barcode">🎲</button>
                            </div>
                            <div class="form-hint">${esc(t('common.optional'))} · ${esc(t('items.barcodeHint'))}</div>
                        </div>
                    </div>
                    <input type="hidden" name="image_path" value="${value('image_path')}">
                    <div class="form-row">
                        <div class="form-group">
                            <label class="form-label" for="itemFormCost">${esc(t('items.costPrice'))} (${currency}) *</label>
                            <input type="number" class="form-input" name="cost_price" id="itemFormCost" required min="0" step="0.01" value="${value('cost_price')}">
                        </div>
                        <div class="form-group">
                            <label class="form-label" for="itemFormPrice">${esc(t('items.sellingPrice'))} (${currency}) *</label>
                            <input type="number" class="form-input" name="selling_price" id="itemFormPrice" required min="0" step="0.01" value="${value('selling_price')}">
                        </div>
                    </div>
                    <div class="form-row">
                        <div class="form-group">
                            <label class="form-label" for="unitSearch">${esc(t('items.unitType'))}</label>
                            <div class="searchable-select" id="unitPicker">
                                <input type="text" class="form-input" id="unitSearch" placeholder="${esc(t('items.searchOrSelectUnit'))}" autocomplete="off">
                                <input type="hidden" name="unit_type" value="${value('unit_type')}">
                                <div class="searchable-select-dropdown" id="unitDropdown" hidden></div>
                            </div>
                            <div class="form-hint">${esc(t('items.unitTypeHint'))}</div>
                        </div>
                        <div class="form-group">
                            <label class="form-label" for="itemFormLowStock">${esc(t('items.lowStockThreshold'))}</label>
                            <input type="number" class="form-input" name="low_stock_threshold" id="itemFormLowStock" min="0" value="${value('low_stock_threshold', ITEM_FORM_BLANK.low_stock_threshold)}">
                            <div class="form-hint">${esc(t('items.alertWhenStockFallsBelow'))}</div>
                        </div>
                    </div>
                    ${initialStock}
                </div>
            </div>
            ${quickAdd}
            <div class="modal-footer">
                <button type="button" class="btn btn-secondary" data-item-form-action="cancel">${esc(t('common.cancel'))}</button>
                <button type="submit" class="btn btn-primary" id="itemSubmitBtn">${esc(submitText)}</button>
            </div>
        </form>`;
    }

    // The options of the category list, CHOSEN selected, from the categories known now.
    categoryOptions(chosen) {
        const esc = Utils.escapeHtml;
        return `<option value="">${esc(t('common.selectCategory'))}</option>` + ItemsPage.categoryList.map((category) =>
            `<option value="${esc(category.name)}"${category.name === chosen ? ' selected' : ''}>${esc(category.name)}</option>`).join('');
    }

    // The dialog opens at once, with the name field focused, on the categories known from the
    // last load: a person types the name straight after pressing the button, and every key from
    // the press on must reach that field (a key that found the button still focused, or a space
    // that pressed it again, would lose what was typed). The fresh categories fill the list
    // afterwards without touching the rest of the form.
    async openItemForm(title, item, isNew) {
        this.form = { editId: isNew ? null : item.id, isNew, imageDataUrl: null };
        Modal.open(title, this.formMarkup(item, isNew), { large: true });
        const form = document.getElementById('itemForm');
        form.elements.name.focus();
        this.showChosenUnit();
        this.attachFormEvents(form);
        this.page.formScanner.installScanner();
        this.categoriesRead = this.refreshCategories(form, item ? item.category : null);
        await this.categoriesRead;
        if (!isNew && item.image_path) {
            try {
                const dataUrl = await window.api.items.getImage(item.image_path, item.id);
                if (typeof dataUrl === 'string' && document.getElementById('itemForm') === form) this.showPreview(dataUrl);
            } catch (error) {
                // The preview stays empty.
            }
        }
    }

    // A choice made in the list meanwhile is kept; otherwise WANTED (the product's category).
    async refreshCategories(form, wanted) {
        let categories;
        try {
            categories = await window.api.items.getCategories();
        } catch (error) {
            Toast.error(t('items.errorLoadingCategories', { message: itemsErrorText(error) }));
            return;
        }
        ItemsPage.categoryList = Array.isArray(categories) ? categories : [];
        if (document.getElementById('itemForm') !== form) return;
        const select = form.elements.category;
        const chosen = select.value || wanted;
        select.innerHTML = this.categoryOptions(chosen);
    }

    attachFormEvents(form) {
        const preview = form.querySelector('#imagePreview');
        const fileInput = form.querySelector('#imageInput');
        preview.addEventListener('click', () => fileInput.click());
        PageActions.bind(form, 'data-item-form-action', {
            'upload-image': () => fileInput.click(),
            'remove-image': () => this.removeImage(),
            'generate-barcode': () => this.generateBarcode(),
            cancel: () => this.closeItemModal(),
        });
        fileInput.addEventListener('change', () => this.chooseImage(fileInput));
        const unitSearch = form.querySelector('#unitSearch');
        unitSearch.addEventListener('focus', () => this.openUnitList(''));
        unitSearch.addEventListener('input', () => this.openUnitList(unitSearch.value));
        unitSearch.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                const first = form.querySelector('#unitDropdown .searchable-select-option');
                if (first) this.chooseUnit(first.dataset.unit);
            } else if (event.key === 'Escape') {
                // Only the list closes, not the dialog.
                event.stopPropagation();
                this.closeUnitList();
                unitSearch.blur();
            }
        });
        form.querySelector('#unitDropdown').addEventListener('mousedown', (event) => {
            const option = event.target.closest('.searchable-select-option');
            event.preventDefault();
            if (option) this.chooseUnit(option.dataset.unit);
        });
        form.addEventListener('mousedown', (event) => {
            if (!event.target.closest('#unitPicker')) this.closeUnitList();
        });
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            this.saveItem(form);
        });
    }

    openUnitList(filterText) {
        const esc = Utils.escapeHtml;
        const dropdown = document.getElementById('unitDropdown');
        if (!dropdown) return;
        const chosen = document.querySelector('#itemForm [name="unit_type"]').value;
        const wanted = filterText.toLowerCase();
        const shown = ITEM_UNITS.filter((unit) => wanted === '' || unit.value.toLowerCase().includes(wanted) ||
            t('items.' + unit.labelKey).toLowerCase().includes(wanted));
        let markup = '';
        let group = null;
        for (const unit of shown) {
            if (unit.groupKey !== group) {
                group = unit.groupKey;
                markup += `<div class="searchable-select-category">${esc(t('items.' + group))}</div>`;
            }
            markup += `<div class="searchable-select-option${unit.value === chosen ? ' selected' : ''}" data-unit="${esc(unit.value)}">` +
                `${esc(t('items.' + unit.labelKey))}</div>`;
        }
        dropdown.innerHTML = markup || `<div class="searchable-select-empty">${esc(t('common.noResults'))}</div>`;
        dropdown.hidden = false;
    }

    closeUnitList() {
        const dropdown = document.getElementById('unitDropdown');
        if (!dropdown || dropdown.hidden) return;
        dropdown.hidden = true;
        this.showChosenUnit();
    }

    // The chosen unit's label in the search field, and the initial stock's step: whole numbers
    // for a counted unit, so that the form refuses a fraction of one.
    showChosenUnit() {
        const search = document.getElementById('unitSearch');
        const hidden = document.querySelector('#itemForm [name="unit_type"]');
        if (search && hidden) search.value = this.unitLabel(hidden.value);
        const initialStock = document.getElementById('itemFormInitialStock');
        if (initialStock && hidden) initialStock.step = String(itemQuantityStep(hidden.value));
    }

    chooseUnit(value) {
        const hidden = document.querySelector('#itemForm [name="unit_type"]');
        if (!hidden) return;
        hidden.value = value;
        const dropdown = document.getElementById('unitDropdown');
        if (dropdown) dropdown.hidden = true;
        this.showChosenUnit();
    }

    generateBarcode() {
        const input = document.getElementById('barcodeInput');
        if (!input) return;
        const code = ItemCodes.makeBarcode();
        input.value = code;
        Toast.success(t('items.barcodeGeneratedCode', { code }));
    }

    showPreview(dataUrl) {
        const preview = document.getElementById('imagePreview');
        const remove = document.getElementById('removeImageBtn');
        if (!preview) return;
        if (dataUrl) {
            const img = document.createElement('img');
            img.src = dataUrl;
            img.alt = t('items.product');
            preview.replaceChildren(img);
        } else {
            preview.textContent = '📷';
        }
        if (remove) remove.hidden = !dataUrl;
    }

    chooseImage(fileInput) {
        const file = fileInput.files && fileInput.files[0];
        fileInput.value = '';
        if (!file) return;
        if (file.size > ITEM_IMAGE_MAX_BYTES) {
            Toast.warning(t('items.imageTooLarge'));
            return;
        }
        const reader = new FileReader();
        reader.onload = () => {
            this.form.imageDataUrl = reader.result;
            this.showPreview(reader.result);
        };
        reader.readAsDataURL(file);
    }

    removeImage() {
        this.form.imageDataUrl = null;
        const hidden = document.querySelector('#itemForm [name="image_path"]');
        if (hidden) hidden.value = '';
        this.showPreview(null);
    }

    closeItemModal() {
        this.page.formScanner.removeScanner();
        Modal.close();
    }

    async saveItem(form) {
        const button = form.querySelector('#itemSubmitBtn');
        if (button.disabled) return;
        button.disabled = true;
        try {
            await this.writeItem(form);
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
        } finally {
            button.disabled = false;
        }
    }

    // The initial stock typed for a new product, as the chosen unit takes it (never rounded, as
    // the form's other numbers are to cents): 0 when the field is empty or 0. The field's step
    // has refused a fraction of a counted unit already; this holds when a step is bypassed.
    typedInitialStock(form) {
        const text = form.elements.initial_stock.value.trim();
        if (text === '' || Number(text) === 0) return { quantity: 0, refusal: null };
        return readItemQuantity(text, form.elements.unit_type.value, t('inventory.enterValidQty'));
    }

    async writeItem(form) {
        const state = this.form;
        const { quantity: initialStock, refusal } = state.isNew ? this.typedInitialStock(form) : { quantity: 0, refusal: null };
        if (refusal !== null) {
            Toast.warning(refusal);
            return;
        }
        const data = FormHelper.getData(form);
        delete data.initial_stock;
        if (!state.isNew) {
            if (state.imageDataUrl) {
                const saved = await window.api.items.saveImage(state.editId, state.imageDataUrl);
                if (saved && saved.success) data.image_path = saved.imagePath;
            } else if (!data.image_path) {
                await window.api.items.saveImage(state.editId, null);
                data.image_path = null;
            }
            await window.api.items.update(state.editId, data);
            Toast.success(t('items.itemUpdated'));
        } else {
            let created;
            try {
                created = await window.api.items.create(data);
            } catch (error) {
                Toast.error(itemsErrorText(error));
                return;
            }
            await this.completeNewItem(created.id, data, initialStock);
        }
        const quickAdd = form.querySelector('#quickAddMode');
        if (state.isNew && quickAdd && quickAdd.checked) {
            this.clearForm(form);
            form.elements.name.focus();
        } else {
            this.closeItemModal();
        }
        await ItemsPage.rebuild();
    }

    // Once the product is stored, its picture and its initial stock are each tried on their own:
    // a failure of one is reported and the rest still done, and the dialog then goes on as after
    // a full success, so pressing the button again cannot create the product twice.
    async completeNewItem(newId, data, initialStock) {
        const failures = [];
        if (this.form.imageDataUrl) {
            try {
                const saved = await window.api.items.saveImage(newId, this.form.imageDataUrl);
                if (saved && saved.success) await window.api.items.update(newId, { ...data, image_path: saved.imagePath });
            } catch (error) {
                failures.push(t('items.pictureNotSaved', { message: itemsErrorText(error) }));
            }
        }
        let stocked = false;
        if (initialStock > 0) {
            try {
                await window.api.production.create({
                    date: Utils.getToday(), item_id: newId, quantity: initialStock, notes: t('items.initialStockNote'),
                });
                stocked = true;
            } catch (error) {
                failures.push(t('items.initialStockNotAdded', { message: itemsErrorText(error) }));
            }
        }
        Toast.success(stocked ? t('items.itemAddedWithStock', { stock: initialStock }) : t('items.itemAdded'));
        for (const failure of failures) Toast.error(failure);
    }

    // Empties the form for the next new product. form.reset() would bring back the values the
    // dialog opened with, which for a duplicate are the copy's.
    clearForm(form) {
        const quickAdd = form.querySelector('#quickAddMode');
        const checked = quickAdd ? quickAdd.checked : false;
        form.reset();
        FormHelper.setData(form, ITEM_FORM_BLANK);
        if (quickAdd) quickAdd.checked = checked;
        this.form.imageDataUrl = null;
        this.showPreview(null);
        this.showChosenUnit();
    }
}
