// The customers page on the real backend: the form's phone rule, the locks on customers with
// history with credit sales on and off, the search delay, the PIN before the delete
// confirmation, and a customer removed behind the page's back.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import {
  addCustomer, addItem, apiCalls, dialogClosed, placeOrder, recordApiCalls, setCredit,
} from './support/ledger_pages.mjs';

const withCustomersPage = (host, body) => withBusinessPage(host, 'customers', '#customers-table', body);

// Opens the new-customer form and waits until the dialog has moved the focus into its first field,
// so that this late move cannot take the typing from another field.
async function openNewCustomerForm(page) {
  await page.click('button:has-text("Add New Customer")');
  await page.waitForFunction(() => document.activeElement?.id === 'customerNameInput');
}

const rowOf = (page, id) => page.locator(`#customers-table tr[data-customer-id="${id}"]`);

const shownIds = (page) => page.$$eval('#customers-table tbody tr[data-customer-id]',
  (rows) => rows.map((row) => Number(row.dataset.customerId)));

describe('customers page', () => {
  let host;
  const ids = {};
  before(async () => {
    host = await startHost();
    const bread = await addItem(host, 'Bread', 125);
    ids.fresh = await addCustomer(host, 'Fresh Fatima', '0300-1111111');
    ids.buyer = await addCustomer(host, 'Cash Bilal', '0300-2222222', 'Mall Road');
    ids.debtor = await addCustomer(host, 'Credit Danish', '0300-3333333');
    await placeOrder(host, { customerId: ids.buyer, method: 'cash', lines: [[bread, 1, 125]] });
    await placeOrder(host, { customerId: ids.debtor, method: 'credit', lines: [[bread, 2, 125]] });
  });
  after(async () => { await host.stop(); });

  describe('the phone rule of the form', () => {
    const cases = [
      ['7 digits pass', '123-4567', null],
      ['15 digits pass', '+92 (300) 1234567890', null],
      ['6 digits fail', '12-3456', 'Phone number must have at least 7 digits'],
      ['16 digits fail', '1234567890123456', 'Phone number cannot exceed 15 digits'],
    ];
    for (const [name, phone, error] of cases) {
      test(`${name}: ${phone}`, async () => {
        await withCustomersPage(host, async (page) => {
          await openNewCustomerForm(page);
          await page.fill('#customerPhoneInput', phone);
          await page.locator('#phoneError').waitFor({ state: error !== null ? 'visible' : 'hidden' });
          await page.locator('#phoneHint').waitFor({ state: error === null ? 'visible' : 'hidden' });
          if (error !== null) assert.equal(await page.textContent('#phoneError'), error);
        });
      });
    }

    test('a 7-digit phone is saved as typed and the new customer is listed', async () => {
      await withCustomersPage(host, async (page) => {
        await openNewCustomerForm(page);
        await page.fill('#customerNameInput', 'Seven Digit Sana');
        await page.fill('#customerPhoneInput', '123-4567');
        await page.click('#submitCustomerBtn');
        await dialogClosed(page);
        await page.waitForSelector('#customers-table td:has-text("Seven Digit Sana")');
        const stored = (await invoke(host, 'customers_get_all')).find((customer) => customer.name === 'Seven Digit Sana');
        assert.deepEqual([stored.phone, stored.address], ['123-4567', '']);
      });
    });
  });

  describe('rows with history are locked', () => {
    const cases = [
      ['with credit sales off', false],
      ['with credit sales on', true],
    ];
    for (const [name, credit] of cases) {
      test(name, async () => {
        await setCredit(host, credit);
        await withCustomersPage(host, async (page) => {
          const headings = await page.$$eval('#customers-table th', (cells) => cells.map((cell) => cell.textContent.trim()));
          assert.equal(headings.includes('Credit Balance'), credit);
          const buttons = (id) => rowOf(page, id).locator('.actions button').evaluateAll((all) =>
            all.map((button) => [button.textContent, button.disabled, button.title]));
          assert.deepEqual(await buttons(ids.fresh), [['✏️', false, 'Edit'], ['🚫', false, 'Disable'], ['🗑️', false, 'Delete']]);
          assert.deepEqual((await buttons(ids.buyer))[0], ['🔒', true, 'Cannot edit - customer has 1 order(s)']);
          assert.deepEqual(await buttons(ids.debtor), [
            ['🔒', true, `Cannot edit - customer has 1 order(s)${credit ? ' and outstanding credit' : ''}`],
            ['🚫', false, 'Disable'],
            ['🔒', true, 'Cannot delete - customer has transactions'],
          ]);
          if (credit) {
            assert.equal(await rowOf(page, ids.debtor).locator('.badge-danger').first().textContent(), 'PKR 250.00');
          }
        });
      });
    }
  });

  test('the search redraws the table 300 ms after the last key, without a backend call', async () => {
    await withCustomersPage(host, async (page) => {
      const before = await shownIds(page);
      await stopClockAt(page, new Date('2026-03-02T09:00:00Z'));
      await recordApiCalls(page);
      await page.fill('#customersSearch', 'mall road');
      await page.clock.runFor(299);
      assert.deepEqual(await shownIds(page), before);
      await page.clock.runFor(1);
      await page.waitForFunction(() => document.querySelectorAll('#customers-table tbody tr[data-customer-id]').length === 1);
      assert.deepEqual(await shownIds(page), [ids.buyer]);
      assert.equal(await page.textContent('#customersTableTitle'), '👥 Customers (1)');
      assert.deepEqual(await apiCalls(page), []);
    });
  });

  test('a customer removed behind the page answers "Customer not found" and the list reloads', async () => {
    const gone = await addCustomer(host, 'Gone Ghazala', '0300-9999999');
    await withCustomersPage(host, async (page) => {
      await recordToasts(page);
      await invoke(host, 'customers_delete', { id: gone });
      await rowOf(page, gone).locator('button[title="Edit"]').click();
      await rowOf(page, gone).waitFor({ state: 'detached' });
      assert.deepEqual(await recordedToasts(page), ['Customer not found']);
      assert.equal(await page.isVisible('#customerForm'), false);
    });
  });
});

describe('deleting a customer with a PIN lock', () => {
  let host;
  let id;
  before(async () => {
    host = await startHost();
    id = await addCustomer(host, 'Pinned Parveen', '0300-5555555');
  });
  after(async () => { await host.stop(); });

  test('asks for the PIN first, then for the confirmation, then deletes', async () => {
    await withCustomersPage(host, async (page) => {
      // Set once the page is open, so the program itself starts unlocked.
      await invoke(host, 'pin_create_admin', { name: 'Owner', pin: '4321' });
      await rowOf(page, id).locator('button[title="Delete"]').click();
      await page.waitForSelector('#verifyPinInput');
      assert.equal(await page.textContent('#modalTitle'), '🔐 Verify PIN to Delete');
      await page.fill('#verifyPinInput', '4321');
      await page.click('#verifyPinBtn');
      await page.waitForSelector('#confirmBtn');
      assert.equal(await page.textContent('#modalTitle'), 'Delete Customer');
      assert.deepEqual((await invoke(host, 'customers_get_all')).map((customer) => customer.id), [id]);
      await page.click('#confirmBtn');
      await rowOf(page, id).waitFor({ state: 'detached' });
      assert.deepEqual(await invoke(host, 'customers_get_all'), []);
    });
  });
});
