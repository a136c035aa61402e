(function again() { setTimeout(again, 10); })();
