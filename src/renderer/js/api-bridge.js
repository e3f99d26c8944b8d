// The command bridge: one family object per command family, one method per backend command.
// Defines: window.api.
// Uses: window.__tilloraInvoke(name, args), the shell's invoke function, read once here.
(function () {
  'use strict';

  const shellInvoke = window.__tilloraInvoke;

  // Always sends an argument object; every failure reaches the caller as an Error whose message
  // is the backend's text.
  function invoke(command, args = {}) {
    return new Promise((resolve) => resolve(shellInvoke(command, args))).catch((error) => {
      throw error instanceof Error ? error : new Error(String(error));
    });
  }

  // Each method's argument keys, in parameter order. A method invokes FAMILY_METHOD in snake case
  // with {key: parameter}; the methods built by hand below are the exceptions.
  const families = {
    items: {
      getAll: [], getActive: [], getById: ['id'], getByBarcode: ['barcode'],
      searchByBarcode: ['barcode'], create: ['item'], update: ['id', 'item'], toggleStatus: ['id'],
      getCategories: [], saveImage: ['itemId', 'imageDataUrl'], getImage: ['imagePath', 'itemId'],
    },
    customers: {
      getAll: [], getAllWithStats: [], getActive: [], getById: ['id'], getOrderCount: ['id'],
      create: ['customer'], update: ['id', 'customer'], toggleStatus: ['id'], delete: ['id'],
      search: ['query'],
    },
    production: {
      getByDate: ['date'], getByDateRange: ['start', 'end'], create: ['entry'],
      update: ['id', 'entry'], delete: ['id'],
    },
    sales: {
      getByDate: ['date'], getByDateRange: ['start', 'end'], create: ['entry'],
      update: ['id', 'entry'], delete: ['id'], getById: ['id'], getLastId: [], getProfit: ['date'],
    },
    orders: {
      getByDate: ['date'], getByDateRange: ['start', 'end'], getById: ['id'], getItems: ['id'],
      getWithItems: ['id'], create: ['orderData'], updatePayment: ['id', 'method'], delete: ['id'],
      getStats: ['date'],
    },
    credit: {
      getCustomerBalance: ['customerId'], getCustomerOrders: ['customerId'],
      payFull: ['orderId', 'paymentKey'], payPartial: ['orderId', 'amount', 'paymentKey'], getTotalBalance: [], getAllCustomersWithCredit: [],
      getSummary: [], getAllOrders: [],
    },
    returns: {
      create: ['orderData'], getByOrderId: ['orderId'], getWithItems: ['returnId'],
      getByDateRange: ['startDate', 'endDate'], getSummary: ['startDate', 'endDate'],
      getOrderStatus: ['orderId'], getReturnedItems: ['orderId'],
    },
    cash: {
      getByDate: ['date'], getByDateRange: ['start', 'end'], create: ['entry'],
      update: ['id', 'entry'], delete: ['id'], getBalance: [],
    },
    inventory: {
      getAll: [], getByItem: ['itemId'], getLowStock: [], getLowStockHead: ['limit'],
      adjustStock: ['itemId', 'quantity', 'notes'],
    },
    dashboard: { getStats: ['date'], getWeeklyTrend: [] },
    data: { versions: [] },
    reports: {
      generate: ['date'], generatePdf: ['date'], generateRange: ['startDate', 'endDate'],
      generateRangePdf: ['startDate', 'endDate'], getHistory: [], openFolder: [], openFile: ['filePath'],
    },
    gdrive: {
      getAuthUrl: [], authenticate: ['code'], startAuthFlow: [], isConnected: [], disconnect: [],
      syncPending: [], getCredentialsPath: [], saveClientSecrets: ['json'],
    },
    categories: { add: ['name'], update: ['id', 'name'], delete: ['id'] },
    taxes: { getAll: [], create: ['data'], update: ['id', 'data'], delete: ['id'] },
    settings: {
      get: [], update: ['settings'], updateReceipt: ['header', 'footer', 'footerDescription'],
      updateBusinessType: ['businessType'], isProductionEnabled: [], isCreditEnabled: [],
      updateCreditEnabled: ['enabled'], updateThemeColor: ['color'], updateLogo: ['logoDataUrl'],
      getLogo: [], saveReceiptLogo: ['dataUrl'], getReceiptLogo: [], removeReceiptLogo: [],
      updateLanguage: ['language'],
    },
    backup: { create: [], getList: [], restore: ['backupPath'], export: [], import: [] },
    pin: {
      isEnabled: [], hasAdmin: [], createAdmin: ['name', 'pin'], set: ['pin'],
      change: ['oldPin', 'newPin', 'pinId'], disable: ['pin'],
    },
    pins: {
      getAll: [], getById: ['id'], getAllPermissions: [],
      create: ['name', 'pin', 'permissions', 'createdBy'], update: ['id', 'name'],
      changePin: ['id', 'newPin'], setPermissions: ['id', 'permissions'], delete: ['id'],
      deactivate: ['id'], activate: ['id'], getCount: [],
    },
    print: { html: ['html'] },
    app: { getVersion: [], getPath: ['name'], isDev: [] },
    onboarding: { isCompleted: [], complete: [], reset: [] },
    dev: { resetAllData: [], seedTestData: [] },
    connection: {
      getMode: [], getConfig: [], setMode: ['mode', 'serverUrl', 'pairingKey'], testServer: ['serverUrl'],
      discoverServers: [], quickScan: [], getServerUrl: [], isClientMode: [],
      setTerminalName: ['name'],
    },
    server: { start: [], stop: [], status: [], getPairingKey: [] },
  };

  function commandName(family, method) {
    return family + '_' + method.replace(/[A-Z]/g, (capital) => '_' + capital.toLowerCase());
  }

  const api = {};
  for (const [family, methods] of Object.entries(families)) {
    api[family] = {};
    for (const [method, keys] of Object.entries(methods)) {
      const command = commandName(family, method);
      api[family][method] = (...values) =>
        invoke(command, Object.fromEntries(keys.map((key, index) => [key, values[index]])));
    }
  }

  api.categories.getAll = () => invoke('items_get_categories');
  api.connection.getLocalIPs = () => invoke('connection_get_local_ips');
  api.pin.verify = (pin, userId = null) => invoke('pin_verify', { pin, userId });
  api.app.saveTextFile = ({ defaultFilename, content } = {}) =>
    invoke('app_save_text_file', { payload: { defaultFilename, content } });

  // Renders the receipt, then prints it; the receipt's HTML stays on this side.
  api.print.receipt = async (data) => {
    const result = await invoke('print_receipt', { data });
    if (result.success && typeof result.html === 'string' && result.html !== '') {
      await invoke('print_html', { html: result.html });
    }
    return { success: result.success };
  };

  window.api = api;
})();
