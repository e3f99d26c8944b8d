// The command bridge (window.api): every method's command and argument object, its exceptions,
// and how failures reach the caller.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { recordInvoke, recordedCalls } from './support/recorded_invoke.mjs';

// [method, parameter names in order, command]; each parameter is sent under its own name.
const methods = [
  ['items.getAll', [], 'items_get_all'],
  ['items.getActive', [], 'items_get_active'],
  ['items.getCounts', [], 'items_get_counts'],
  ['items.getWindow', ['search', 'category', 'status', 'sort', 'direction', 'offset', 'limit', 'stock_level'], 'items_get_window'],
  ['items.getById', ['id'], 'items_get_by_id'],
  ['items.getByBarcode', ['barcode'], 'items_get_by_barcode'],
  ['items.searchByBarcode', ['barcode'], 'items_search_by_barcode'],
  ['items.create', ['item'], 'items_create'],
  ['items.update', ['id', 'item'], 'items_update'],
  ['items.toggleStatus', ['id'], 'items_toggle_status'],
  ['items.getCategories', [], 'items_get_categories'],
  ['items.saveImage', ['itemId', 'imageDataUrl'], 'items_save_image'],
  ['items.getImage', ['imagePath', 'itemId'], 'items_get_image'],
  ['customers.getAll', [], 'customers_get_all'],
  ['customers.getAllWithStats', [], 'customers_get_all_with_stats'],
  ['customers.getActive', [], 'customers_get_active'],
  ['customers.getById', ['id'], 'customers_get_by_id'],
  ['customers.getOrderCount', ['id'], 'customers_get_order_count'],
  ['customers.create', ['customer'], 'customers_create'],
  ['customers.update', ['id', 'customer'], 'customers_update'],
  ['customers.toggleStatus', ['id'], 'customers_toggle_status'],
  ['customers.delete', ['id'], 'customers_delete'],
  ['customers.search', ['query'], 'customers_search'],
  ['production.getByDate', ['date'], 'production_get_by_date'],
  ['production.getByDateRange', ['start', 'end'], 'production_get_by_date_range'],
  ['production.create', ['entry'], 'production_create'],
  ['production.update', ['id', 'entry'], 'production_update'],
  ['production.delete', ['id'], 'production_delete'],
  ['sales.getByDate', ['date'], 'sales_get_by_date'],
  ['sales.getByDateRange', ['start', 'end'], 'sales_get_by_date_range'],
  ['sales.create', ['entry'], 'sales_create'],
  ['sales.update', ['id', 'entry'], 'sales_update'],
  ['sales.delete', ['id'], 'sales_delete'],
  ['sales.getById', ['id'], 'sales_get_by_id'],
  ['sales.getLastId', [], 'sales_get_last_id'],
  ['sales.getProfit', ['date'], 'sales_get_profit'],
  ['sales.getFigures', ['start', 'end', 'payment_method', 'customer'], 'sales_get_figures'],
  ['orders.getByDate', ['date'], 'orders_get_by_date'],
  ['orders.getByDateRange', ['start', 'end'], 'orders_get_by_date_range'],
  ['orders.getById', ['id'], 'orders_get_by_id'],
  ['orders.getByKey', ['key'], 'orders_get_by_key'],
  ['orders.getItems', ['id'], 'orders_get_items'],
  ['orders.getWithItems', ['id'], 'orders_get_with_items'],
  ['orders.create', ['orderData'], 'orders_create'],
  ['orders.updatePayment', ['id', 'method'], 'orders_update_payment'],
  ['orders.delete', ['id'], 'orders_delete'],
  ['orders.getStats', ['date'], 'orders_get_stats'],
  ['credit.getCustomerBalance', ['customerId'], 'credit_get_customer_balance'],
  ['credit.getCustomerOrders', ['customerId'], 'credit_get_customer_orders'],
  ['credit.payFull', ['orderId', 'paymentKey'], 'credit_pay_full'],
  ['credit.payPartial', ['orderId', 'amount', 'paymentKey'], 'credit_pay_partial'],
  ['credit.getTotalBalance', [], 'credit_get_total_balance'],
  ['credit.getAllCustomersWithCredit', [], 'credit_get_all_customers_with_credit'],
  ['credit.getSummary', [], 'credit_get_summary'],
  ['credit.getAllOrders', [], 'credit_get_all_orders'],
  ['returns.create', ['orderData'], 'returns_create'],
  ['returns.preview', ['orderData'], 'returns_preview'],
  ['returns.getByOrderId', ['orderId'], 'returns_get_by_order_id'],
  ['returns.getWithItems', ['returnId'], 'returns_get_with_items'],
  ['returns.getByDateRange', ['startDate', 'endDate'], 'returns_get_by_date_range'],
  ['returns.getSummary', ['startDate', 'endDate'], 'returns_get_summary'],
  ['returns.getOrderStatus', ['orderId'], 'returns_get_order_status'],
  ['returns.getReturnedItems', ['orderId'], 'returns_get_returned_items'],
  ['cash.getByDate', ['date'], 'cash_get_by_date'],
  ['cash.getByDateRange', ['start', 'end'], 'cash_get_by_date_range'],
  ['cash.create', ['entry'], 'cash_create'],
  ['cash.update', ['id', 'entry'], 'cash_update'],
  ['cash.delete', ['id'], 'cash_delete'],
  ['cash.getBalance', [], 'cash_get_balance'],
  ['inventory.getAll', [], 'inventory_get_all'],
  ['inventory.getFigures', [], 'inventory_get_figures'],
  ['inventory.getByItem', ['itemId'], 'inventory_get_by_item'],
  ['inventory.getLowStock', [], 'inventory_get_low_stock'],
  ['inventory.getLowStockHead', ['limit'], 'inventory_get_low_stock_head'],
  ['inventory.adjustStock', ['itemId', 'quantity', 'notes'], 'inventory_adjust_stock'],
  ['dashboard.getStats', ['date'], 'dashboard_get_stats'],
  ['dashboard.getWeeklyTrend', [], 'dashboard_get_weekly_trend'],
  ['data.versions', [], 'data_versions'],
  ['reports.generate', ['date'], 'reports_generate'],
  ['reports.generatePdf', ['date'], 'reports_generate_pdf'],
  ['reports.generateRange', ['startDate', 'endDate'], 'reports_generate_range'],
  ['reports.generateRangePdf', ['startDate', 'endDate'], 'reports_generate_range_pdf'],
  ['reports.getHistory', [], 'reports_get_history'],
  ['reports.openFolder', [], 'reports_open_folder'],
  ['reports.openFile', ['filePath'], 'reports_open_file'],
  ['gdrive.getAuthUrl', [], 'gdrive_get_auth_url'],
  ['gdrive.authenticate', ['code'], 'gdrive_authenticate'],
  ['gdrive.startAuthFlow', [], 'gdrive_start_auth_flow'],
  ['gdrive.isConnected', [], 'gdrive_is_connected'],
  ['gdrive.disconnect', [], 'gdrive_disconnect'],
  ['gdrive.syncPending', [], 'gdrive_sync_pending'],
  ['gdrive.getCredentialsPath', [], 'gdrive_get_credentials_path'],
  ['gdrive.saveClientSecrets', ['json'], 'gdrive_save_client_secrets'],
  ['categories.getAll', [], 'items_get_categories'],
  ['categories.add', ['name'], 'categories_add'],
  ['categories.update', ['id', 'name'], 'categories_update'],
  ['categories.delete', ['id'], 'categories_delete'],
  ['taxes.getAll', [], 'taxes_get_all'],
  ['taxes.create', ['data'], 'taxes_create'],
  ['taxes.update', ['id', 'data'], 'taxes_update'],
  ['taxes.delete', ['id'], 'taxes_delete'],
  ['settings.get', [], 'settings_get'],
  ['settings.update', ['settings'], 'settings_update'],
  ['settings.updateReceipt', ['header', 'footer', 'footerDescription'], 'settings_update_receipt'],
  ['settings.updateBusinessType', ['businessType'], 'settings_update_business_type'],
  ['settings.isProductionEnabled', [], 'settings_is_production_enabled'],
  ['settings.isCreditEnabled', [], 'settings_is_credit_enabled'],
  ['settings.updateCreditEnabled', ['enabled'], 'settings_update_credit_enabled'],
  ['settings.updateThemeColor', ['color'], 'settings_update_theme_color'],
  ['settings.updateLogo', ['logoDataUrl'], 'settings_update_logo'],
  ['settings.getLogo', [], 'settings_get_logo'],
  ['settings.saveReceiptLogo', ['dataUrl'], 'settings_save_receipt_logo'],
  ['settings.getReceiptLogo', [], 'settings_get_receipt_logo'],
  ['settings.removeReceiptLogo', [], 'settings_remove_receipt_logo'],
  ['settings.updateLanguage', ['language'], 'settings_update_language'],
  ['backup.create', [], 'backup_create'],
  ['backup.getList', [], 'backup_get_list'],
  ['backup.restore', ['backupPath'], 'backup_restore'],
  ['backup.export', [], 'backup_export'],
  ['backup.import', [], 'backup_import'],
  ['pin.isEnabled', [], 'pin_is_enabled'],
  ['pin.verify', ['pin', 'userId'], 'pin_verify'],
  ['pin.hasAdmin', [], 'pin_has_admin'],
  ['pin.createAdmin', ['name', 'pin'], 'pin_create_admin'],
  ['pin.set', ['pin'], 'pin_set'],
  ['pin.change', ['oldPin', 'newPin', 'pinId'], 'pin_change'],
  ['pin.disable', ['pin'], 'pin_disable'],
  ['pins.getAll', [], 'pins_get_all'],
  ['pins.getById', ['id'], 'pins_get_by_id'],
  ['pins.getAllPermissions', [], 'pins_get_all_permissions'],
  ['pins.create', ['name', 'pin', 'permissions', 'createdBy'], 'pins_create'],
  ['pins.update', ['id', 'name'], 'pins_update'],
  ['pins.changePin', ['id', 'newPin'], 'pins_change_pin'],
  ['pins.setPermissions', ['id', 'permissions'], 'pins_set_permissions'],
  ['pins.delete', ['id'], 'pins_delete'],
  ['pins.deactivate', ['id'], 'pins_deactivate'],
  ['pins.activate', ['id'], 'pins_activate'],
  ['pins.getCount', [], 'pins_get_count'],
  ['app.getVersion', [], 'app_get_version'],
  ['app.getPath', ['name'], 'app_get_path'],
  ['app.isDev', [], 'app_is_dev'],
  ['app.usePageLanguage', ['tag'], 'app_use_page_language'],
  ['onboarding.isCompleted', [], 'onboarding_is_completed'],
  ['onboarding.complete', [], 'onboarding_complete'],
  ['onboarding.reset', [], 'onboarding_reset'],
  ['dev.resetAllData', [], 'dev_reset_all_data'],
  ['dev.seedTestData', [], 'dev_seed_test_data'],
  ['connection.getMode', [], 'connection_get_mode'],
  ['connection.getConfig', [], 'connection_get_config'],
  ['connection.setMode', ['mode', 'serverUrl', 'pairingKey'], 'connection_set_mode'],
  ['connection.testServer', ['serverUrl'], 'connection_test_server'],
  ['connection.discoverServers', [], 'connection_discover_servers'],
  ['connection.quickScan', [], 'connection_quick_scan'],
  ['connection.getLocalIPs', [], 'connection_get_local_ips'],
  ['connection.getServerUrl', [], 'connection_get_server_url'],
  ['connection.isClientMode', [], 'connection_is_client_mode'],
  ['connection.setTerminalName', ['name'], 'connection_set_terminal_name'],
  ['server.start', [], 'server_start'],
  ['server.stop', [], 'server_stop'],
  ['server.status', [], 'server_status'],
  ['server.getPairingKey', [], 'server_get_pairing_key'],
  ['print.html', ['html'], 'print_html'],
];

// The two methods whose arguments are not one parameter per key (print.receipt has tests of its own).
const reshaped = [
  {
    call: ['app.saveTextFile', [{ defaultFilename: 'a.csv', content: 'x,y', encoding: 'utf-8' }]],
    name: 'app_save_text_file',
    args: { payload: { defaultFilename: 'a.csv', content: 'x,y' } },
  },
  { call: ['print.receipt', [{ orderId: 4 }]], name: 'print_receipt', args: { data: { orderId: 4 } } },
];

let host;
before(async () => { host = await startHost(); });
after(async () => { await host?.stop(); });

// A page that loads only the bridge, with the invoke function recorded.
async function bridgePage(answers = {}) {
  const opened = await openPage(host, { path: '/styles/main.css' });
  const { page } = opened;
  await recordInvoke(page, answers);
  await page.route(`${host.url}/bridge.html`, (route) =>
    route.fulfill({ contentType: 'text/html', body: '<!DOCTYPE html><script src="/js/api-bridge.js"></script>' }));
  await page.goto(`${host.url}/bridge.html`);
  return opened;
}

// Calls window.api.<path>(...args) in the page; answers the settled value and the calls it made.
async function callInPage(page, path, args) {
  const outcome = await page.evaluate(async ([methodPath, values]) => {
    const [family, method] = methodPath.split('.');
    try {
      return { value: await window.api[family][method](...values) };
    } catch (error) {
      return { isError: error instanceof Error, message: error.message };
    }
  }, [path, args]);
  const calls = await recordedCalls(page);
  await page.evaluate(() => { window.__recordedCalls.length = 0; });
  return { outcome, calls };
}

describe('window.api', () => {
  let opened;
  before(async () => { opened = await bridgePage({ print_receipt: { resolve: { success: false } } }); });
  after(async () => { await opened?.browser.close(); });

  test('has 25 families and 163 methods', async () => {
    const shape = await opened.page.evaluate(() =>
      Object.entries(window.api).map(([family, methods]) => [family, Object.keys(methods).sort()]));
    assert.equal(shape.length, 25);
    const expected = [...methods.map(([path]) => path), 'app.saveTextFile', 'print.receipt'].sort();
    assert.deepEqual(shape.flatMap(([family, names]) => names.map((name) => `${family}.${name}`)).sort(), expected);
  });

  for (const [path, keys, name] of methods) {
    test(`${path} invokes ${name} with {${keys.join(', ')}}`, async () => {
      const values = keys.map((key, index) => `${key}-${index}`);
      const { calls } = await callInPage(opened.page, path, values);
      const args = Object.fromEntries(keys.map((key, index) => [key, values[index]]));
      assert.deepEqual(calls, [{ name, args, sentObject: true }]);
    });
  }

  for (const { call: [path, values], name, args } of reshaped) {
    test(`${path} invokes ${name} with ${JSON.stringify(args)}`, async () => {
      const { calls } = await callInPage(opened.page, path, values);
      assert.deepEqual(calls, [{ name, args, sentObject: true }]);
    });
  }

  const leftOut = [
    { path: 'server.status', values: [], args: {} },
    { path: 'connection.setMode', values: ['server'], args: { mode: 'server' } },
    { path: 'items.update', values: [3], args: { id: 3 } },
    { path: 'pin.verify', values: ['1234'], args: { pin: '1234', userId: null } },
    { path: 'pin.verify', values: ['1234', undefined], args: { pin: '1234', userId: null } },
  ];
  for (const { path, values, args } of leftOut) {
    test(`${path}(${values.map((value) => JSON.stringify(value)).join(', ')}) sends ${JSON.stringify(args)}`, async () => {
      const { calls } = await callInPage(opened.page, path, values);
      assert.equal(calls.length, 1);
      assert.deepEqual(calls[0].args, args);
      assert.equal(calls[0].sentObject, true);
    });
  }
});

describe('print.receipt', () => {
  const cases = [
    { answer: { success: false, html: '<p>r</p>' }, printed: false },
    { answer: { success: true, html: '' }, printed: false },
    { answer: { success: true }, printed: false },
    { answer: { success: true, html: '<p>r</p>', extra: 1 }, printed: true },
  ];
  for (const { answer, printed } of cases) {
    test(`answered ${JSON.stringify(answer)} ${printed ? 'prints the html' : 'prints nothing'} and resolves with success alone`, async () => {
      const { browser, page } = await bridgePage({ print_receipt: { resolve: answer } });
      try {
        const { outcome, calls } = await callInPage(page, 'print.receipt', [{ id: 1 }]);
        assert.deepEqual(outcome, { value: { success: answer.success } });
        const expected = [{ name: 'print_receipt', args: { data: { id: 1 } }, sentObject: true }];
        if (printed) expected.push({ name: 'print_html', args: { html: answer.html }, sentObject: true });
        assert.deepEqual(calls, expected);
      } finally {
        await browser.close();
      }
    });
  }

  test('a failing print_receipt prints nothing and rejects with its text', async () => {
    const { browser, page } = await bridgePage({ print_receipt: { reject: 'Order not found' } });
    try {
      const { outcome, calls } = await callInPage(page, 'print.receipt', [{ id: 1 }]);
      assert.deepEqual(outcome, { isError: true, message: 'Order not found' });
      assert.deepEqual(calls.map((call) => call.name), ['print_receipt']);
    } finally {
      await browser.close();
    }
  });
});

describe('failures', () => {
  test('a plain-text rejection becomes an Error with exactly that message', async () => {
    const { browser, page } = await bridgePage({ settings_get: { reject: 'Date is required' } });
    try {
      const { outcome } = await callInPage(page, 'settings.get', []);
      assert.deepEqual(outcome, { isError: true, message: 'Date is required' });
    } finally {
      await browser.close();
    }
  });

  test('an Error rejection reaches the caller as the same object', async () => {
    const { browser, page } = await bridgePage({ settings_get: { reject: 'Disk full', rejectWithError: true } });
    try {
      const same = await page.evaluate(async () => {
        const caught = await window.api.settings.get().catch((error) => error);
        return caught === window.__lastRejection;
      });
      assert.equal(same, true);
    } finally {
      await browser.close();
    }
  });
});

describe('through the test host', () => {
  let opened;
  before(async () => { opened = await openPage(host, { path: '/print.html' }); });
  after(async () => { await opened?.browser.close(); });

  test('a refused command rejects with an Error whose message is the command\'s text', async () => {
    const text = await invoke(host, 'items_get_by_id', {}).then(() => null, (error) => error.message);
    assert.ok(text, 'items_get_by_id without an id is refused');
    await opened.page.addScriptTag({ url: '/js/api-bridge.js' });
    const outcome = await opened.page.evaluate(() =>
      window.api.items.getById().then(() => null, (error) => ({ isError: error instanceof Error, message: error.message })));
    assert.deepEqual(outcome, { isError: true, message: text });
  });

  test('an unknown command is refused as not found', async () => {
    const message = await opened.page.evaluate(() =>
      window.__tilloraInvoke('no_such_command', {}).then(() => null, (error) => error.message));
    assert.equal(message, 'Command no_such_command not found');
  });

  test('a registered command answers its value', async () => {
    assert.equal(await opened.page.evaluate(() => window.__tilloraInvoke('get_print_html', {})), null);
  });
});

describe('window.api against the command table', () => {
  let opened;
  before(async () => {
    opened = await bridgePage({ print_receipt: { resolve: { success: true, html: '<p>receipt</p>' } } });
  });
  after(async () => { await opened?.browser.close(); });

  test('calls exactly the commands of the table, each with its argument keys', async () => {
    await opened.page.evaluate(async () => {
      for (const family of Object.values(window.api)) {
        for (const method of Object.values(family)) await method(...Array(8).fill('x'));
      }
    });
    const sent = [...new Set((await recordedCalls(opened.page))
      .map(({ name, args }) => `${name}(${Object.keys(args).sort().join(',')})`))].sort();
    const table = await (await fetch(`${host.url}/test-host/commands`)).json();
    // The print window asks for its document through its own script, not through window.api.
    const declared = table.filter(({ name }) => name !== 'get_print_html')
      .map(({ name, args }) => `${name}(${[...args].sort().join(',')})`).sort();
    assert.deepEqual(sent, declared);
  });
});
