// Neither exits nor leaves a timer: the page ends by going idle, with status 0.
console.log("idle page ran");
