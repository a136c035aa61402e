// A hundred embeddings in one page host, each doing a round trip, then destroyed in a
// shuffled order: some while their retry timer is armed (the message center was asked to
// start and not yet looked for again), some from inside their own page callback. Nothing
// reaches a destroyed embedding afterwards, and the page's own embedding still works.
host.load("../lib/harness.js");
PAGE = "many_instances.js";

var COUNT = 100;
var lists = 0;
var onList = null;   // what the next account list should do
function onNpGetMailInfo(text) {
  ++lists;
  if (onList) onList();
}

// A fixed shuffle (a small linear congruential generator), so a failure replays.
function shuffled(items, seed) {
  var out = items.slice();
  for (var i = out.length - 1; i > 0; --i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    var j = seed % (i + 1);
    var t = out[i]; out[i] = out[j]; out[j] = t;
  }
  return out;
}

var embeddings = [];
run([
  bringUp,
  function (next) {
    for (var i = 0; i < COUNT; ++i) embeddings.push(host.embedPlugin());
    var sent = 0;
    embeddings.forEach(function (e) { if (e.MailGetInfos(true) === true) ++sent; });
    eq(sent, COUNT, "round trips handed over");
    waitFor("an account list for every embedding", function () { return lists >= COUNT; }, next);
  },
  function (next) {
    // Ten of them destroyed from inside the callback of their own round trip, one at a time.
    var k = 0;
    (function one() {
      if (k >= 10) return next();
      var e = embeddings[k++];
      var before = lists;
      onList = function () {
        onList = null;
        eq(host.destroyPlugin(e), true, "destroying an embedding inside its callback");
      };
      eq(e.MailGetInfos(true), true, "a round trip that ends in its own destruction");
      waitFor("the callback that destroys", function () { return lists > before; }, one);
    })();
  },
  function (next) {
    // With no message center, ten more ask for a start: each that finds none arms its retry
    // timer (the message center the first request started may be up for the later ones).
    quitMessageCenter(function () {
      var armed = 0;
      for (var i = 10; i < 20; ++i) if (embeddings[i].MailGetInfos(true) === false) ++armed;
      console.log("embeddings destroyed with their retry timer armed: " + armed);
      check(armed >= 1, "at least one embedding has its retry timer armed");
      next();
    });
  },
  function (next) {
    // Everything else, timers still armed included, in shuffled order.
    var rest = shuffled(embeddings.slice(10), 20261212);
    rest.forEach(function (e) { eq(host.destroyPlugin(e), true, "destroying an embedding"); });
    embeddings.forEach(function (e) {
      eq(thrown(function () { e.MailRead(1); }), "the plug-in instance has been destroyed", "a destroyed embedding");
    });
    // Past the retry timers' 3000 ms: they died with their windows.
    settle(next, 3500);
  },
  function (next) {
    // The library's start requests brought a message center up again; only the page's own
    // embedding is registered with anything from here on.
    waitFor("a message center", function () { return mc("--send Nothing") !== 1; }, next);
  },
  function (next) {
    var before = lists;
    eq(plugin.MailGetInfos(true), true, "the page's own embedding afterwards");
    waitFor("its account list", function () { return lists === before + 1; }, function () {
      settle(function () {
        eq(lists, before + 1, "account lists after every embedding but the page's was destroyed");
        next();
      }, 200);
    });
  },
]);
