// Tells the window about every link the user clicks and every address the page moves to, so that
// a video is picked by clicking it. Injected when a document of the main frame is created, inside
// a function that also holds the QWebChannel API; it adds nothing to the page's own globals.

var handler = null;
// Sent before the channel is connected; null once it is, or when the page has no channel.
var waiting = [];

function send(url) {
    try {
        if (handler)
            handler.postMessage(String(url));
        else if (waiting)
            waiting.push(String(url));
    } catch (error) {
        // Without the bridge to the window nothing is reported.
    }
}

try {
    new QWebChannel(qt.webChannelTransport, function (channel) {
        handler = channel.objects.tempoVideoSelection;
        var early = waiting;
        waiting = null;
        early.forEach(send);
    });
} catch (error) {
    waiting = null;
}

// The capture phase sees the click before the page's own handlers can swallow it.
document.addEventListener("click", function (event) {
    var target = event.target;
    if (!(target instanceof Element))
        target = target ? target.parentElement : null;
    var link = target ? target.closest("a[href]") : null;
    if (link)
        send(link.href);
}, true);

// Pages that change their address in place (as the site does when a video is opened).
["pushState", "replaceState"].forEach(function (name) {
    var original = history[name];
    history[name] = function () {
        var result = original.apply(this, arguments);
        send(location.href);
        return result;
    };
});

window.addEventListener("popstate", function () {
    send(location.href);
});
