// The module is the plugin library itself; see exports.map for its one symbol.
