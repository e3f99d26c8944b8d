// The command bridge: one family object per command family, one method per backend command.
// Defines: window.api; API_NETWORK_FAILURE_EVENT, the window event sent when a request could not
//          reach the LAN server; apiIsNetworkFailure(error).
// Uses: window.__tilloraInvoke(name, args), the shell's invoke function, read once here.

const API_NETWORK_FAILURE_EVENT = 'api-network-failure';

// Whether ERROR is a client terminal's request that never reached its server or whose answer
// never came back: the request may or may not have been carried out there.
function apiIsNetworkFailure(error) {
  return Boolean(error) && typeof error.message === 'string' && error.message.startsWith('Network error: ');
}

(function () {
  'use strict';

  const shellInvoke = window.__tilloraInvoke;

  // Always sends an argument object; every failure reaches the caller as an Error whose message
  // is the backend's text. A request that could not reach the server is also told to the window
  // at once, so that the connection shown follows the first failure, not the next poll.
  function invoke(command, args = {}) {
    return new Promise((resolve) => resolve(shellInvoke(command, args))).catch((error) => {
      const failure = error instanceof Error ? error : new Error(String(error));
      if (apiIsNetworkFailure(failure)) window.dispatchEvent(new Event(API_NETWORK_FAILURE_EVENT));
      throw failure;
    });
  }

  // Each method as [command, argument keys in parameter order]: it invokes that command with
  // {key: parameter}. Commands are written out whole, so a search for a command's name finds the
  // method that sends it. The methods built by hand below are the exceptions.
  const families = {
    items: {
      getAll: ['items_get_all'],
      getActive: ['items_get_active'],
      getCounts: ['items_get_counts'],
      getWindow: ['items_get_window', 'search', 'category', 'status', 'sort', 'direction', 'offset', 'limit', 'stock_level'],
      getById: ['items_get_by_id', 'id'],
      getByBarcode: ['items_get_by_barcode', 'barcode'],
      searchByBarcode: ['items_search_by_barcode', 'barcode'],
      create: ['items_create', 'item'],
      update: ['items_update', 'id', 'item'],
      toggleStatus: ['items_toggle_status', 'id'],
      getCategories: ['items_get_categories'],
      saveImage: ['items_save_image', 'itemId', 'imageDataUrl'],
      getImage: ['items_get_image', 'imagePath', 'itemId'],
    },
    customers: {
      getAll: ['customers_get_all'],
      getAllWithStats: ['customers_get_all_with_stats'],
      getActive: ['customers_get_active'],
      getById: ['customers_get_by_id', 'id'],
      getOrderCount: ['customers_get_order_count', 'id'],
      create: ['customers_create', 'customer'],
      update: ['customers_update', 'id', 'customer'],
      toggleStatus: ['customers_toggle_status', 'id'],
      delete: ['customers_delete', 'id'],
      search: ['customers_search', 'query'],
    },
    production: {
      getByDate: ['production_get_by_date', 'date'],
      getByDateRange: ['production_get_by_date_range', 'start', 'end'],
      create: ['production_create', 'entry'],
      update: ['production_update', 'id', 'entry'],
      delete: ['production_delete', 'id'],
    },
    sales: {
      getByDate: ['sales_get_by_date', 'date'],
      getByDateRange: ['sales_get_by_date_range', 'start', 'end'],
      create: ['sales_create', 'entry'],
      update: ['sales_update', 'id', 'entry'],
      delete: ['sales_delete', 'id'],
      getById: ['sales_get_by_id', 'id'],
      getLastId: ['sales_get_last_id'],
      getProfit: ['sales_get_profit', 'date'],
      getFigures: ['sales_get_figures', 'start', 'end', 'payment_method', 'customer'],
    },
    orders: {
      getByDate: ['orders_get_by_date', 'date'],
      getByDateRange: ['orders_get_by_date_range', 'start', 'end'],
      getById: ['orders_get_by_id', 'id'],
      getByKey: ['orders_get_by_key', 'key'],
      getItems: ['orders_get_items', 'id'],
      getWithItems: ['orders_get_with_items', 'id'],
      create: ['orders_create', 'orderData'],
      updatePayment: ['orders_update_payment', 'id', 'method'],
      delete: ['orders_delete', 'id'],
      getStats: ['orders_get_stats', 'date'],
    },
    credit: {
      getCustomerBalance: ['credit_get_customer_balance', 'customerId'],
      getCustomerOrders: ['credit_get_customer_orders', 'customerId'],
      payFull: ['credit_pay_full', 'orderId', 'paymentKey'],
      payPartial: ['credit_pay_partial', 'orderId', 'amount', 'paymentKey'],
      getTotalBalance: ['credit_get_total_balance'],
      getAllCustomersWithCredit: ['credit_get_all_customers_with_credit'],
      getSummary: ['credit_get_summary'],
      getAllOrders: ['credit_get_all_orders'],
    },
    returns: {
      create: ['returns_create', 'orderData'],
      preview: ['returns_preview', 'orderData'],
      getByOrderId: ['returns_get_by_order_id', 'orderId'],
      getWithItems: ['returns_get_with_items', 'returnId'],
      getByDateRange: ['returns_get_by_date_range', 'startDate', 'endDate'],
      getSummary: ['returns_get_summary', 'startDate', 'endDate'],
      getOrderStatus: ['returns_get_order_status', 'orderId'],
      getReturnedItems: ['returns_get_returned_items', 'orderId'],
    },
    cash: {
      getByDate: ['cash_get_by_date', 'date'],
      getByDateRange: ['cash_get_by_date_range', 'start', 'end'],
      create: ['cash_create', 'entry'],
      update: ['cash_update', 'id', 'entry'],
      delete: ['cash_delete', 'id'],
      getBalance: ['cash_get_balance'],
    },
    inventory: {
      getAll: ['inventory_get_all'],
      getFigures: ['inventory_get_figures'],
      getByItem: ['inventory_get_by_item', 'itemId'],
      getLowStock: ['inventory_get_low_stock'],
      getLowStockHead: ['inventory_get_low_stock_head', 'limit'],
      adjustStock: ['inventory_adjust_stock', 'itemId', 'quantity', 'notes'],
    },
    dashboard: {
      getStats: ['dashboard_get_stats', 'date'],
      getWeeklyTrend: ['dashboard_get_weekly_trend'],
    },
    data: {
      versions: ['data_versions'],
    },
    reports: {
      generate: ['reports_generate', 'date'],
      generatePdf: ['reports_generate_pdf', 'date'],
      generateRange: ['reports_generate_range', 'startDate', 'endDate'],
      generateRangePdf: ['reports_generate_range_pdf', 'startDate', 'endDate'],
      getHistory: ['reports_get_history'],
      openFolder: ['reports_open_folder'],
      openFile: ['reports_open_file', 'filePath'],
    },
    gdrive: {
      getAuthUrl: ['gdrive_get_auth_url'],
      authenticate: ['gdrive_authenticate', 'code'],
      startAuthFlow: ['gdrive_start_auth_flow'],
      isConnected: ['gdrive_is_connected'],
      disconnect: ['gdrive_disconnect'],
      syncPending: ['gdrive_sync_pending'],
      getCredentialsPath: ['gdrive_get_credentials_path'],
      saveClientSecrets: ['gdrive_save_client_secrets', 'json'],
    },
    categories: {
      getAll: ['items_get_categories'],
      add: ['categories_add', 'name'],
      update: ['categories_update', 'id', 'name'],
      delete: ['categories_delete', 'id'],
    },
    taxes: {
      getAll: ['taxes_get_all'],
      create: ['taxes_create', 'data'],
      update: ['taxes_update', 'id', 'data'],
      delete: ['taxes_delete', 'id'],
    },
    settings: {
      get: ['settings_get'],
      update: ['settings_update', 'settings'],
      updateReceipt: ['settings_update_receipt', 'header', 'footer', 'footerDescription'],
      updateBusinessType: ['settings_update_business_type', 'businessType'],
      isProductionEnabled: ['settings_is_production_enabled'],
      isCreditEnabled: ['settings_is_credit_enabled'],
      updateCreditEnabled: ['settings_update_credit_enabled', 'enabled'],
      updateThemeColor: ['settings_update_theme_color', 'color'],
      updateLogo: ['settings_update_logo', 'logoDataUrl'],
      getLogo: ['settings_get_logo'],
      saveReceiptLogo: ['settings_save_receipt_logo', 'dataUrl'],
      getReceiptLogo: ['settings_get_receipt_logo'],
      removeReceiptLogo: ['settings_remove_receipt_logo'],
      updateLanguage: ['settings_update_language', 'language'],
    },
    backup: {
      create: ['backup_create'],
      getList: ['backup_get_list'],
      restore: ['backup_restore', 'backupPath'],
      export: ['backup_export'],
      import: ['backup_import'],
    },
    pin: {
      isEnabled: ['pin_is_enabled'],
      hasAdmin: ['pin_has_admin'],
      createAdmin: ['pin_create_admin', 'name', 'pin'],
      set: ['pin_set', 'pin'],
      change: ['pin_change', 'oldPin', 'newPin', 'pinId'],
      disable: ['pin_disable', 'pin'],
    },
    pins: {
      getAll: ['pins_get_all'],
      getById: ['pins_get_by_id', 'id'],
      getAllPermissions: ['pins_get_all_permissions'],
      create: ['pins_create', 'name', 'pin', 'permissions', 'createdBy'],
      update: ['pins_update', 'id', 'name'],
      changePin: ['pins_change_pin', 'id', 'newPin'],
      setPermissions: ['pins_set_permissions', 'id', 'permissions'],
      delete: ['pins_delete', 'id'],
      deactivate: ['pins_deactivate', 'id'],
      activate: ['pins_activate', 'id'],
      getCount: ['pins_get_count'],
    },
    print: {
      html: ['print_html', 'html'],
    },
    app: {
      getVersion: ['app_get_version'],
      getPath: ['app_get_path', 'name'],
      isDev: ['app_is_dev'],
      usePageLanguage: ['app_use_page_language', 'tag'],
    },
    onboarding: {
      isCompleted: ['onboarding_is_completed'],
      complete: ['onboarding_complete'],
      reset: ['onboarding_reset'],
    },
    dev: {
      resetAllData: ['dev_reset_all_data'],
      seedTestData: ['dev_seed_test_data'],
    },
    connection: {
      getMode: ['connection_get_mode'],
      getConfig: ['connection_get_config'],
      setMode: ['connection_set_mode', 'mode', 'serverUrl', 'pairingKey'],
      testServer: ['connection_test_server', 'serverUrl'],
      discoverServers: ['connection_discover_servers'],
      quickScan: ['connection_quick_scan'],
      getLocalIPs: ['connection_get_local_ips'],
      getServerUrl: ['connection_get_server_url'],
      isClientMode: ['connection_is_client_mode'],
      setTerminalName: ['connection_set_terminal_name', 'name'],
    },
    server: {
      start: ['server_start'],
      stop: ['server_stop'],
      status: ['server_status'],
      getPairingKey: ['server_get_pairing_key'],
    },
  };

  const api = {};
  for (const [family, methods] of Object.entries(families)) {
    api[family] = {};
    for (const [method, [command, ...keys]] of Object.entries(methods)) {
      api[family][method] = (...values) =>
        invoke(command, Object.fromEntries(keys.map((key, index) => [key, values[index]])));
    }
  }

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
